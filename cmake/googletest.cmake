# GoogleTest: Debian's build for the native platform; for a cross build,
# Debian's sources compiled with the same toolchain.
if(CMAKE_CROSSCOMPILING)
  set(ZAPLINE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  if(NOT EXISTS ${ZAPLINE_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found at ${ZAPLINE_GOOGLETEST_SOURCE}: install Debian's googletest package")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${ZAPLINE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()

# zapline_add_gtest(NAME TARGET): the GoogleTest program TARGET as the
# test NAME.
if(NOT COMMAND zapline_add_gtest)
  function(zapline_add_gtest name target)
    add_test(NAME ${name} COMMAND ${target} --gtest_brief=1)
  endfunction()
endif()
