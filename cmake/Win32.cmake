# The Windows build (cross-built with cmake/mingw-w64-x86_64.cmake), included
# by the top CMakeLists.txt once qdlcore, qdlbanr and qdlview are defined.

# OS-neutral helpers that still live beside the POSIX backend: the Win32
# backend compiles the ones it uses from there.
foreach(name environment fixed_time)
  if(EXISTS ${CMAKE_SOURCE_DIR}/src/platform/posix/${name}.cc)
    target_sources(qdlcore PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/posix/${name}.cc)
  endif()
endforeach()

# GoogleTest from Debian's sources (package googletest), built with its own
# warning settings rather than the project's -Werror set.
set(QDL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
if(NOT EXISTS ${QDL_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest's sources are not in ${QDL_GTEST_SOURCE} (apt-get install googletest)")
endif()
get_directory_property(QDL_SAVED_OPTIONS COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${QDL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${QDL_SAVED_OPTIONS}")

# The unit tests that need no fork, pseudo-terminal or POSIX file system,
# the backend's own tests, and the end-to-end runs of tests/run_test.cc
# (started with CreateProcess by tests/win32/run_program.cc), and runs beside
# other programs with Windows share modes between them (tests/win32/).
file(GLOB_RECURSE QDL_WIN_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*_test.cc)
list(FILTER QDL_WIN_TESTS EXCLUDE REGEX "/src/platform/posix/")
list(APPEND QDL_WIN_TESTS
  ${CMAKE_SOURCE_DIR}/src/platform/win32/testing/child_process.cc
  ${CMAKE_SOURCE_DIR}/tests/board_builder.cc
  ${CMAKE_SOURCE_DIR}/tests/fake_platform.cc
  ${CMAKE_SOURCE_DIR}/tests/fault_platform.cc
  ${CMAKE_SOURCE_DIR}/tests/test_env.cc
  ${CMAKE_SOURCE_DIR}/tests/win32/run_program.cc
  ${CMAKE_SOURCE_DIR}/tests/win32/share_run_test.cc
  ${CMAKE_SOURCE_DIR}/tests/run_test.cc)
add_executable(qdl_tests ${QDL_WIN_TESTS})
target_include_directories(qdl_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(qdl_tests PRIVATE qdlcore gtest gtest_main)
# The program under test is found beside the test executable.
target_compile_definitions(qdl_tests PRIVATE QDLBANR_BINARY="$<TARGET_FILE_NAME:qdlbanr>"
  QDL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(qdl_tests qdlbanr)
