# sv_test_suites(<target> ENVIRONMENT <list> [SLOW <patterns...>])
# Registers the cases of a GoogleTest executable with CTest, one entry per
# test suite ("Suite", run as --gtest_filter=Suite.*): starting a test program
# costs far more than most cases take, above all under the sanitizers. Cases
# matching a SLOW pattern ("Suite.Case" or "Suite.*") get entries of their own
# with the longer time-out and are started first. The names are read from
# the program after each build (--gtest_list_tests), so a new case needs no
# edit here.
set(SV_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/SvListSuites.cmake)

function(sv_test_suites target)
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT;SLOW" ${ARGN})
  set(listed ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  list(JOIN ARG_SLOW ":" slow)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "EXE=$<TARGET_FILE:${target}>" -D "OUT=${listed}"
            -D "SLOW=${slow}" -D "TIMEOUT=${SV_TEST_TIMEOUT}"
            -D "SLOW_TIMEOUT=${SV_SLOW_TEST_TIMEOUT}" -D "WORKDIR=${CMAKE_CURRENT_BINARY_DIR}"
            -P ${SV_TEST_SUITES_SCRIPT}
    BYPRODUCTS ${listed}
    VERBATIM)
  # The environment is a list: it is kept here, where no argument passing
  # can split it, and handed to the listed entries as a variable.
  file(WRITE ${include}
    "set(sv_test_env [==[${ARG_ENVIRONMENT}]==])
if(EXISTS [==[${listed}]==])
  include([==[${listed}]==])
else()
  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
