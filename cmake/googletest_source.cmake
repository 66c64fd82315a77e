# GoogleTest from Debian's sources (package googletest), for a build whose
# target has no GoogleTest installed (Windows, another Linux machine),
# built with its own warning settings (the project's are its own
# targets'); its targets GTest::gtest and GTest::gtest_main are what the
# tests link. Without the sources the programs still build, and the tests
# are left out.
set(QDL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
if(EXISTS ${QDL_GTEST_SOURCE}/CMakeLists.txt)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${QDL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports false overlaps inside std::string at -O2 and above.
    target_compile_options(gtest PRIVATE -Wno-restrict)
  endif()
else()
  message(STATUS "GoogleTest's sources are not in ${QDL_GTEST_SOURCE}: the programs build, "
    "the tests need them (apt-get install googletest)")
endif()
