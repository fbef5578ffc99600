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

include(${CMAKE_CURRENT_LIST_DIR}/SvTestSuites.cmake)

# Time-outs of the test cases: a hung case fails after this many seconds
# instead of eating the CI run; the cases named SLOW get the longer one.
set(SV_TEST_TIMEOUT 120 CACHE STRING "Seconds a test case may run")
set(SV_SLOW_TEST_TIMEOUT 300 CACHE STRING "Seconds a test case named SLOW may run")

# sv_tests(<name> LINKS <libs...> [SLOW <gtest patterns...>])
# One GoogleTest executable from every *_test.cpp of the calling folder,
# registered with CTest one entry per test suite (see SvTestSuites.cmake),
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
  # Every case file includes GoogleTest and much of the standard library.
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <string> <vector>
    <memory> <functional> <map> <filesystem> <fstream> <sstream> <thread> <chrono>)
  # No display: a program a test starts never waits for a window.
  sv_test_suites(${name}
    ENVIRONMENT "SV_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;LC_ALL=C;TZ=UTC;DISPLAY=;WAYLAND_DISPLAY="
    SLOW ${ARG_SLOW})
endfunction()
