# sv_library(<name> LINKS <libs...>)
# Builds the static library <name> from every .cpp file of the calling folder
# (not its sub-folders), so adding a file needs no edit of a CMakeLists.
function(sv_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    # A folder whose code is still to come: an interface target, so that
    # other folders can already name it.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  target_compile_definitions(${name} PUBLIC
    SV_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    SV_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    SV_VERSION_PATCH=${PROJECT_VERSION_PATCH})
endfunction()

# Time-outs of the test cases: a hung case fails after this many seconds
# instead of eating the CI run; the cases named SLOW get the longer one.
set(SV_TEST_TIMEOUT 120 CACHE STRING "Seconds a test case may run")
set(SV_SLOW_TEST_TIMEOUT 300 CACHE STRING "Seconds a test case named SLOW may run")

# sv_tests(<name> LINKS <libs...> [SLOW <gtest patterns...>])
# One GoogleTest executable from every *_test.cpp of the calling folder; each
# test case becomes its own CTest entry, run from a fresh temporary folder,
# with the time-out SV_TEST_TIMEOUT, or SV_SLOW_TEST_TIMEOUT for the cases
# that match one of the SLOW patterns ("Suite.Case", "Suite.*").
function(sv_tests name)
  cmake_parse_arguments(ARG "" "" "LINKS;SLOW" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} sv_test_support GTest::gtest_main GTest::gmock)
  # No display: a program a test starts never waits for a window.
  set(environment
      "SV_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;LC_ALL=C;TZ=UTC;DISPLAY=;WAYLAND_DISPLAY=")
  # Discovery hands its PROPERTIES on as a flat list, which would split the
  # list value of ENVIRONMENT; so discovery only names the cases (one list
  # for the slow ones, one for the rest) and a script CTest reads after the
  # discovered names sets the environment and the time-outs.
  set(filter "*")
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE ${script} "")
  if(ARG_SLOW)
    list(JOIN ARG_SLOW ":" slow)
    set(filter "-${slow}")
    gtest_discover_tests(${name} TEST_FILTER "${slow}" TEST_LIST ${name}_SLOW_TESTS
      DISCOVERY_TIMEOUT 60)
    file(APPEND ${script} "if(${name}_SLOW_TESTS)
  set_tests_properties(\${${name}_SLOW_TESTS} PROPERTIES
    ENVIRONMENT \"${environment}\" TIMEOUT ${SV_SLOW_TEST_TIMEOUT})
endif()
")
  endif()
  gtest_discover_tests(${name} TEST_FILTER "${filter}" TEST_LIST ${name}_TESTS
    DISCOVERY_TIMEOUT 60)
  file(APPEND ${script} "if(${name}_TESTS)
  set_tests_properties(\${${name}_TESTS} PROPERTIES
    ENVIRONMENT \"${environment}\" TIMEOUT ${SV_TEST_TIMEOUT})
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
