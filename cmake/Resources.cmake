# Everything under resources/ is embedded; entry names are file names with every character other than
# a letter, digit or underscore turned into an underscore. Licence texts and notes are not embedded.
file(GLOB_RECURSE TIZZO_RESOURCE_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/*")
list(FILTER TIZZO_RESOURCE_FILES EXCLUDE REGEX "\\.(md|txt)$")
list(FILTER TIZZO_RESOURCE_FILES EXCLUDE REGEX "/(LICENSE|LICENCE|OFL)[^/]*$")
list(FILTER TIZZO_RESOURCE_FILES EXCLUDE REGEX "/\\.[^/]*$")
list(SORT TIZZO_RESOURCE_FILES)
if (NOT TIZZO_RESOURCE_FILES)
    message(FATAL_ERROR "resources/ holds no files to embed")
endif()

juce_add_binary_data(TizzoBinaryData
    HEADER_NAME EmbeddedData.h
    NAMESPACE EmbeddedData
    SOURCES ${TIZZO_RESOURCE_FILES})
set_target_properties(TizzoBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)

# JUCE's generator step watches only the list of files; make it rerun when a file's contents change.
add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_TizzoBinaryData/JuceLibraryCode/EmbeddedData.h"
                   APPEND DEPENDS ${TIZZO_RESOURCE_FILES})

# The preset module's own pictures and fonts (zq_presetmanager/resources), a catalogue of their own:
# PMData::<name>_png / PMData::overpassregular_otf, header PMData.h. The pictures are drawn by
# tools/artwork; the licence text beside the fonts is not embedded.
file(GLOB TIZZO_PM_RESOURCE_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/zq_presetmanager/resources/*")
list(FILTER TIZZO_PM_RESOURCE_FILES EXCLUDE REGEX "\\.(md|txt)$")
list(FILTER TIZZO_PM_RESOURCE_FILES EXCLUDE REGEX "/\\.[^/]*$")
list(SORT TIZZO_PM_RESOURCE_FILES)
if (NOT TIZZO_PM_RESOURCE_FILES)
    message(FATAL_ERROR "zq_presetmanager/resources/ holds no files to embed")
endif()

juce_add_binary_data(TizzoPMData
    HEADER_NAME PMData.h
    NAMESPACE PMData
    SOURCES ${TIZZO_PM_RESOURCE_FILES})
set_target_properties(TizzoPMData PROPERTIES POSITION_INDEPENDENT_CODE ON)
add_custom_command(OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_TizzoPMData/JuceLibraryCode/PMData.h"
                   APPEND DEPENDS ${TIZZO_PM_RESOURCE_FILES})
target_link_libraries(TizzoPlugin PRIVATE TizzoPMData)
