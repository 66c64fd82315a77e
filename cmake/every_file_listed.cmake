# Every .cc file of src/, tests/ and fuzz/ must be named by a list of the
# build: the OS-neutral ones by the top CMakeLists.txt, the others by the
# CMakeLists.txt of their OS's folder (src/platform/<os>/, tests/<os>/) or
# by fuzz/CMakeLists.txt (on Linux, which builds the fuzz targets).
# The other OS's folders are that OS's to list. A file that no list names
# stops the configure, rather than being left out without a word.
set(QDL_OTHER_OS posix)
if(QDL_OS STREQUAL "posix")
  set(QDL_OTHER_OS win32)
endif()
set(QDL_LISTED ${QDL_CORE_SOURCES} ${QDL_CORE_TESTS} ${QDL_TEST_SUPPORT} ${QDL_PNG_SOURCES}
  ${QDL_PNG_TESTS} ${QDL_BACKEND_SOURCES} ${QDL_BACKEND_TESTS} ${QDL_OS_RUN_TESTS}
  ${QDL_FUZZ_SOURCES} src/run/main.cc src/view/qdlview_main.cc tests/tools/demo_board.cc
  tests/tools/bench.cc tests/tools/powercut_fs.cc tests/tools/syncfs_shim.cc
  tests/tools/no_barrier_shim.cc)
list(TRANSFORM QDL_LISTED REPLACE "^${CMAKE_SOURCE_DIR}/" "")
file(GLOB_RECURSE QDL_ALL_FILES RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/*.cc ${CMAKE_SOURCE_DIR}/tests/*.cc ${CMAKE_SOURCE_DIR}/fuzz/*.cc)
set(QDL_UNLISTED)
foreach(file IN LISTS QDL_ALL_FILES)
  if(file MATCHES "^(src/platform|tests)/${QDL_OTHER_OS}/" OR (WIN32 AND file MATCHES "^fuzz/"))
    continue()
  endif()
  list(FIND QDL_LISTED ${file} at)
  if(at EQUAL -1)
    list(APPEND QDL_UNLISTED ${file})
  endif()
endforeach()
if(QDL_UNLISTED)
  list(JOIN QDL_UNLISTED "\n  " QDL_UNLISTED)
  message(FATAL_ERROR "Source files that no list of the build names (add each to the "
    "CMakeLists.txt of its folder, or of the top for OS-neutral code):\n  ${QDL_UNLISTED}")
endif()
