# Our sources are globbed per folder so that new units need no edit here.
file(GLOB_RECURSE TIZZO_ENGINE_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/engine/*.cpp")
file(GLOB_RECURSE TIZZO_PRESET_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/zq_presetmanager/*.cpp")
file(GLOB_RECURSE TIZZO_EDITOR_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/editor/*.cpp")
list(SORT TIZZO_ENGINE_SOURCES)
list(SORT TIZZO_PRESET_SOURCES)
list(SORT TIZZO_EDITOR_SOURCES)

target_sources(TizzoPlugin PRIVATE ${TIZZO_ENGINE_SOURCES} ${TIZZO_PRESET_SOURCES} ${TIZZO_EDITOR_SOURCES})

# Each folder sees only the folders below it, so a wrong-way include fails to compile instead of
# quietly tying the layers together: the engine sees itself, the preset module sees itself and the
# engine, the window sees all three. The one exception is the processor, which owns the preset store.
# The generated resource header comes with the resource library and is seen everywhere.
set_source_files_properties(${TIZZO_ENGINE_SOURCES} PROPERTIES
    INCLUDE_DIRECTORIES "${CMAKE_SOURCE_DIR}/engine")
set_source_files_properties("${CMAKE_SOURCE_DIR}/engine/PluginProcessor.cpp" PROPERTIES
    INCLUDE_DIRECTORIES "${CMAKE_SOURCE_DIR}/engine;${CMAKE_SOURCE_DIR}/zq_presetmanager")
set_source_files_properties(${TIZZO_PRESET_SOURCES} PROPERTIES
    INCLUDE_DIRECTORIES "${CMAKE_SOURCE_DIR}/zq_presetmanager;${CMAKE_SOURCE_DIR}/engine")
set_source_files_properties(${TIZZO_EDITOR_SOURCES} PROPERTIES
    INCLUDE_DIRECTORIES "${CMAKE_SOURCE_DIR}/editor;${CMAKE_SOURCE_DIR}/engine;${CMAKE_SOURCE_DIR}/zq_presetmanager")

target_compile_definitions(TizzoPlugin PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    # Only note-on and note-off reach the engine: no hidden MIDI-controller parameters.
    JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    # The packaged JUCE leaves this to us; without it the LV2 bundle names a relative, unusable URI.
    JucePlugin_LV2URI="https://qvorholm.example/plugins/tizzo"
    # Our own host (tools/host) loads the built plug-ins through these.
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1)

# The modules are private: linking them publicly would make every consumer compile them again.
target_link_libraries(TizzoPlugin
    PRIVATE
        TizzoBinaryData
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_plugin_client
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_core
        juce::juce_data_structures
        juce::juce_dsp
        juce::juce_events
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# The rooms' transforms: FFTW's single-precision library, linked statically so that the plug-in runs
# on machines that do not have it, and kept private to the plug-in's binary so that a host with its
# own FFTW neither sees ours nor lends us its own.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3F REQUIRED fftw3f)
find_library(TIZZO_FFTW3F_STATIC NAMES libfftw3f.a HINTS ${FFTW3F_LIBDIR} ${FFTW3F_LIBRARY_DIRS} REQUIRED)
target_include_directories(TizzoPlugin PRIVATE ${FFTW3F_INCLUDE_DIRS})
target_link_libraries(TizzoPlugin PRIVATE "${TIZZO_FFTW3F_STATIC}" m)
if (NOT APPLE)
    target_link_options(TizzoPlugin INTERFACE "LINKER:--exclude-libs,libfftw3f.a")
endif()

# The window renders through OpenGL where that is the platform's fast path (macOS); elsewhere the
# framework's software renderer draws, and nothing needs a GL context (headless tests included).
if (APPLE)
    set(_tizzo_default_gl ON)
else()
    set(_tizzo_default_gl OFF)
endif()
option(TIZZO_USE_OPENGL "Render the plug-in window through an attached OpenGL context" ${_tizzo_default_gl})
if (TIZZO_USE_OPENGL)
    target_link_libraries(TizzoPlugin PRIVATE juce::juce_opengl)
    target_compile_definitions(TizzoPlugin PUBLIC TIZZO_USE_OPENGL=1)
endif()

# Consumers (tests, tools) get the library plus the module include paths and definitions, read
# transitively from the shared-code target.
add_library(Tizzo INTERFACE)
target_link_libraries(Tizzo INTERFACE TizzoPlugin)
# Tests and tools see every folder; the library itself sees them per source (above).
target_include_directories(Tizzo INTERFACE
    "${CMAKE_SOURCE_DIR}"
    "${CMAKE_SOURCE_DIR}/engine"
    "${CMAKE_SOURCE_DIR}/zq_presetmanager"
    "${CMAKE_SOURCE_DIR}/editor"
    $<TARGET_PROPERTY:TizzoPlugin,INCLUDE_DIRECTORIES>)
target_compile_definitions(Tizzo INTERFACE $<TARGET_PROPERTY:TizzoPlugin,COMPILE_DEFINITIONS>)
