# The Windows build (cross-built with cmake/mingw-w64-x86_64.cmake), included
# by the top CMakeLists.txt once qdlcore, qdlbanr and qdlview are defined;
# the test executable is made there, from the lists it names per OS.

# qdlview for Windows has no pictures: there is no libpng for the target,
# and --png says so in one line.
set(QDL_HAVE_PNG OFF)
message(STATUS "qdlview for Windows is built without --png")
# Nor the VGA web font of the pages, which is converted by a tool that the
# build runs: the pages draw the browser's monospace font.
include(cmake/no_webfont.cmake)

# GoogleTest from Debian's sources (package googletest), built with its own
# warning settings (the project's are its own targets'); its targets
# GTest::gtest and GTest::gtest_main are what the tests link.
set(QDL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
if(NOT EXISTS ${QDL_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's sources are not in ${QDL_GTEST_SOURCE} (apt-get install googletest)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${QDL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
