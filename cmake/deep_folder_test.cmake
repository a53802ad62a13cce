# Runs a copy of the test program from a folder deeper than any fixed path
# buffer (MAX_PATH on Windows, the first readlink buffer on Linux), with a
# settings file beside it; its RunByTheTestDeepFolder tests, disabled in
# the ordinary run (so named where ctest lists them as not run), check the
# paths it finds for itself and for its settings.
#   cmake -DPROGRAM=path -DFOLDER=scratch-folder -DWINDOWS=ON|OFF
#         [-DEMULATOR=launcher|arguments...] -P deep_folder_test.cmake
if(NOT PROGRAM OR NOT FOLDER)
  message(FATAL_ERROR "PROGRAM and FOLDER are required")
endif()

file(REMOVE_RECURSE "${FOLDER}")
set(deep "${FOLDER}")
# Few folders with long names, as users make them: on Windows the settings
# file is then still reached through its short path.
foreach(level RANGE 1 8)
  string(APPEND deep "/level-${level}-of-a-folder-tree-deeper-than-MAX_PATH-whose-folders-have-names-as-long-as-the-long-names-that-people-give-their-folders-now")
endforeach()
file(MAKE_DIRECTORY "${deep}")
file(COPY "${PROGRAM}" DESTINATION "${deep}")
get_filename_component(name "${PROGRAM}" NAME)
get_filename_component(base "${PROGRAM}" NAME_WE)
file(WRITE "${deep}/${base}.ini" "[Deep]\r\nFound=yes\r\n")

# The paths the copy must find, as its platform writes them: Wine shows the
# host's root as drive Z:, and Linux's /proc/self/exe has no symbolic links.
if(WINDOWS)
  set(module "${deep}/${name}")
  set(settings "${deep}/${base}.ini")
  foreach(path module settings)
    if(${path} MATCHES "^/")
      set(${path} "Z:${${path}}")
    endif()
    string(REPLACE "/" "\\" ${path} "${${path}}")
  endforeach()
else()
  file(REAL_PATH "${deep}/${name}" module)
  file(REAL_PATH "${deep}" real_deep)
  set(settings "${real_deep}/${base}.ini")
endif()
set(ENV{ZAPLINE_DEEP_MODULE} "${module}")
set(ENV{ZAPLINE_DEEP_SETTINGS} "${settings}")

string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(
  COMMAND ${emulator} "${deep}/${name}" --gtest_also_run_disabled_tests
          --gtest_filter=RunByTheTestDeepFolder.* --gtest_brief=1
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(REMOVE_RECURSE "${FOLDER}")
message("${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the copy in the deep folder failed: ${result}")
endif()
# A filter that matches nothing passes too; it must have run something.
if(NOT output MATCHES "PASSED  \\] [1-9]")
  message(FATAL_ERROR "the copy in the deep folder ran no RunByTheTestDeepFolder test")
endif()
