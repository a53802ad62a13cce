# GoogleTest: Debian's build for the native platform; for a cross build,
# Debian's sources compiled with the same toolchain.
if(CMAKE_CROSSCOMPILING)
  set(ZAPLINE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  if(NOT EXISTS ${ZAPLINE_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found at ${ZAPLINE_GOOGLETEST_SOURCE}: install Debian's googletest package")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  # Once, for every folder that includes this.
  if(NOT TARGET gtest)
    add_subdirectory(${ZAPLINE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  endif()
  foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()

# zapline_add_gtest(NAME TARGET): each test of the GoogleTest program
# TARGET as a test of its own, NAME.Suite.Test (label NAME), in a process of
# its own, so that a crash fails that one test by name and the others still
# run. The tests are listed when ctest starts, once per build of the
# program (cmake/gtest_discovery.cmake), through the cross-compiling
# emulator when there is one.
if(NOT COMMAND zapline_add_gtest)
  function(zapline_add_gtest name target)
    get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_gtest_include.cmake)
    file(GENERATE OUTPUT ${include_file} CONTENT
"set(zapline_gtest_name [==[${name}]==])
set(zapline_gtest_program [==[$<TARGET_FILE:${target}>]==])
set(zapline_gtest_emulator [==[${emulator}]==])
set(zapline_gtest_folder [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(zapline_gtest_list [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_gtest_tests.cmake]==])
set(zapline_gtest_time_limits [==[$<TARGET_PROPERTY:${target},ZAPLINE_GTEST_TIME_LIMITS>]==])
include([==[${CMAKE_CURRENT_FUNCTION_LIST_DIR}/gtest_discovery.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  endfunction()

  # zapline_gtest_time_limit(TARGET SECONDS Suite.Test...): those tests of
  # TARGET (given to zapline_add_gtest) fail after SECONDS rather than
  # ctest's 900: tests of a wait that must end, which would otherwise hang
  # a quarter of an hour when it does not. A name that is not among the
  # program's tests fails as NAME.time_limit.
  function(zapline_gtest_time_limit target seconds)
    foreach(test ${ARGN})
      set_property(TARGET ${target} APPEND PROPERTY
        ZAPLINE_GTEST_TIME_LIMITS "${test}=${seconds}")
    endforeach()
  endfunction()
endif()
