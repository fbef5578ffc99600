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

# sv_tests(<name> LINKS <libs...>)
# One GoogleTest executable from every *_test.cpp of the calling folder; each
# test case becomes its own CTest entry, run from a fresh temporary folder.
function(sv_tests name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} sv_test_support GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "SV_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;LC_ALL=C;TZ=UTC"
    DISCOVERY_TIMEOUT 60)
endfunction()
