# One executable per test file: tests/<folder>/<Name>Test.cpp becomes <Name>Test. A JUCE assertion or a
# leak report in the output fails the test. In a ThreadSanitizer build only the *ThreadTest files are
# built, since those are the ones that exercise real concurrency.
find_package(GTest REQUIRED)

file(GLOB_RECURSE TIZZO_TEST_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/*Test.cpp")
list(SORT TIZZO_TEST_FILES)
if ("${TIZZO_SANITIZE}" MATCHES "thread")
    list(FILTER TIZZO_TEST_FILES INCLUDE REGEX "ThreadTest\\.cpp$")
endif()

add_library(TizzoTestSupport STATIC "${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp")
file(GLOB TIZZO_TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/support/*.cpp")
list(REMOVE_ITEM TIZZO_TEST_SUPPORT_SOURCES "${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp")
target_sources(TizzoTestSupport PRIVATE ${TIZZO_TEST_SUPPORT_SOURCES})
target_include_directories(TizzoTestSupport PUBLIC "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(TizzoTestSupport PUBLIC Tizzo GTest::gtest GTest::gmock)

foreach(file IN LISTS TIZZO_TEST_FILES)
    get_filename_component(name "${file}" NAME_WE)
    add_executable(${name} "${file}")
    target_link_libraries(${name} PRIVATE TizzoTestSupport
        juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
    # Position-dependent: UndefinedBehaviorSanitizer's per-check records would otherwise need millions
    # of load-time relocations in each executable.
    if ("${TIZZO_SANITIZE}" MATCHES "undefined")
        target_link_options(${name} PRIVATE -no-pie)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        FAIL_REGULAR_EXPRESSION "JUCE Assertion failure;Leaked objects detected;\\*\\*\\* Leaked objects"
        ENVIRONMENT "TIZZO_TEST_DATA=${CMAKE_BINARY_DIR}/testdata;TIZZO_SOUNDS_DIR=${CMAKE_BINARY_DIR}/sounds;TIZZO_SHARED_DATA_DIR=${CMAKE_BINARY_DIR}/testdata/shared;TIZZO_USER_DATA_DIR=${CMAKE_BINARY_DIR}/testdata/user"
        TIMEOUT 900)

    # Tests of real windows (their files include support/RealWindows.h) map windows at fixed places
    # and move the pointer: on a display they share, they run one at a time.
    file(STRINGS "${file}" _real_windows REGEX "^#include \"support/RealWindows\\.h\"")
    if (_real_windows)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK display)
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "TIZZO_DISPLAY_LOCK=1")
    endif()
endforeach()

# The key routing where XCB's input extension library is missing (a host's system without
# libxcb-xinput): the window tests that say so run again with a stand-in of that name, which holds
# none of its functions, first on the library path.
if (TARGET KeyboardFocusTest)
    add_library(NoInputExtension SHARED "${CMAKE_SOURCE_DIR}/tests/support/no-xinput/StandIn.cpp")
    set_target_properties(NoInputExtension PROPERTIES OUTPUT_NAME xcb-xinput SOVERSION 0
        LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/no-xinput")
    add_dependencies(KeyboardFocusTest NoInputExtension)
    add_test(NAME KeyboardFocusWithoutInputExtensionTest
        COMMAND KeyboardFocusTest "--gtest_filter=*WithoutTheInputExtension*")
    foreach(property IN ITEMS ENVIRONMENT FAIL_REGULAR_EXPRESSION RESOURCE_LOCK TIMEOUT)
        get_test_property(KeyboardFocusTest ${property} _value)
        set_tests_properties(KeyboardFocusWithoutInputExtensionTest PROPERTIES ${property} "${_value}")
    endforeach()
    set_property(TEST KeyboardFocusWithoutInputExtensionTest APPEND PROPERTY ENVIRONMENT
        "LD_LIBRARY_PATH=${CMAKE_BINARY_DIR}/no-xinput;TIZZO_TEST_WITHOUT_INPUT_EXTENSION=1")
endif()

# The whole-state test's rounds (20000 by default) are what makes an interleaving likely in a plain
# build; ThreadSanitizer checks every access of every round and needs far fewer to see a race (a
# round, through the preset screen, costs it about 2 ms).
if ("${TIZZO_SANITIZE}" MATCHES "thread" AND TEST ProcessorStateThreadTest)
    set_property(TEST ProcessorStateThreadTest APPEND PROPERTY ENVIRONMENT "TIZZO_WHOLE_STATE_ROUNDS=1000")
endif()
