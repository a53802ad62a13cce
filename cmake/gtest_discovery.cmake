# Run by ctest as it starts (a TEST_INCLUDE_FILES of the folder): adds each
# test of one GoogleTest program as a test of its own. Set by the caller:
#   zapline_gtest_name      prefix of the tests' names, and their label
#   zapline_gtest_program   the program
#   zapline_gtest_emulator  what runs it (empty: run directly)
#   zapline_gtest_folder    the tests' working folder
#   zapline_gtest_list      where the list of add_test calls is kept
#   zapline_gtest_time_limits  "Suite.Test=SECONDS" for tests with a time
#                           limit of their own (zapline_gtest_time_limit)
# The program is asked for its tests only when it is newer than the list.
# A program that cannot list them becomes one failing test, NAME.listing,
# rather than no tests at all.

function(zapline_gtest_quote out)
  set(quoted "")
  foreach(word IN LISTS ARGN)
    string(APPEND quoted " [==[${word}]==]")
  endforeach()
  set(${out} "${quoted}" PARENT_SCOPE)
endfunction()

function(zapline_gtest_write_list)
  set(name ${zapline_gtest_name})
  set(runner "")
  if(zapline_gtest_emulator)
    set(runner sh ${CMAKE_CURRENT_LIST_DIR}/gtest_run.sh)
  endif()
  set(properties "WORKING_DIRECTORY [==[${zapline_gtest_folder}]==]"
                 " LABELS [==[${name}]==]"
                 " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
  string(CONCAT properties ${properties})
  # Into a file rather than a pipe, for the reason gtest_run.sh gives.
  set(listed ${zapline_gtest_list}.output)
  execute_process(
    COMMAND ${zapline_gtest_emulator} ${zapline_gtest_program} --gtest_list_tests
    WORKING_DIRECTORY ${zapline_gtest_folder}
    OUTPUT_FILE ${listed} ERROR_FILE ${listed}.errors RESULT_VARIABLE result
    TIMEOUT 600)
  file(READ ${listed} output)
  if(NOT result EQUAL 0)
    zapline_gtest_quote(command ${runner} ${zapline_gtest_emulator}
                        ${zapline_gtest_program} --gtest_list_tests)
    file(WRITE ${zapline_gtest_list}
         "add_test([==[${name}.listing]==]${command})\n"
         "set_tests_properties([==[${name}.listing]==] PROPERTIES ${properties})\n")
    return()
  endif()
  # Windows programs end their lines with CR LF.
  string(REPLACE "\r" "" output "${output}")
  string(REPLACE ";" "\\;" output "${output}")
  string(REPLACE "\n" ";" output "${output}")
  set(script "")
  set(suite "")
  foreach(line IN LISTS output)
    # "Suite." or "Suite.  # TypeParam = ...", then "  Test" or
    # "  Test  # GetParam() = ..." for each of its tests.
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.( *#.*)?$")
      set(suite ${CMAKE_MATCH_1})
    elseif(suite AND line MATCHES "^  ([A-Za-z0-9_/]+)( *#.*)?$")
      set(test ${suite}.${CMAKE_MATCH_1})
      zapline_gtest_quote(command ${runner} ${zapline_gtest_emulator}
                          ${zapline_gtest_program} --gtest_filter=${test}
                          --gtest_also_run_disabled_tests --gtest_brief=1)
      string(APPEND script "add_test([==[${name}.${test}]==]${command})\n"
             "set_tests_properties([==[${name}.${test}]==] PROPERTIES ${properties})\n")
      if(test MATCHES "(^|\\.|/)DISABLED_")
        string(APPEND script
               "set_tests_properties([==[${name}.${test}]==] PROPERTIES DISABLED TRUE)\n")
      endif()
    endif()
  endforeach()
  file(WRITE ${zapline_gtest_list} "${script}")
endfunction()

if(NOT EXISTS "${zapline_gtest_program}")
  # ctest reports it as not found: nothing was built.
  add_test("${zapline_gtest_name}.not_built" "${zapline_gtest_program}")
  return()
endif()
if(NOT EXISTS "${zapline_gtest_list}" OR
   NOT "${zapline_gtest_list}" IS_NEWER_THAN "${zapline_gtest_program}" OR
   NOT "${zapline_gtest_list}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
  zapline_gtest_write_list()
endif()
include("${zapline_gtest_list}")
file(READ "${zapline_gtest_list}" zapline_gtest_added)
if(NOT zapline_gtest_added MATCHES "\\.listing\\]==\\]")
  foreach(limit IN LISTS zapline_gtest_time_limits)
    string(REGEX MATCH "^(.+)=([0-9]+)$" limit "${limit}")
    set(test ${zapline_gtest_name}.${CMAKE_MATCH_1})
    string(FIND "${zapline_gtest_added}" "add_test([==[${test}]==]" at)
    if(at EQUAL -1)
      add_test("${zapline_gtest_name}.time_limit" sh -c
               "echo 'a time limit names ${test}, which is no test' >&2; exit 1")
    else()
      set_tests_properties("${test}" PROPERTIES TIMEOUT ${CMAKE_MATCH_2})
    endif()
  endforeach()
endif()
