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

include(cmake/googletest_source.cmake)

# make package-windows: the operator's zip (cmake/windows_zip.cmake),
# QDL_WINDOWS_ZIP.
find_program(QDL_GROFF groff)
set(QDL_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/qdlbanr-${QDL_VERSION}-windows.zip)
add_custom_target(qdl_windows_zip
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DSTAGE=${CMAKE_BINARY_DIR}/package
    -DZIP=${QDL_WINDOWS_ZIP} "-DPROGRAMS=$<TARGET_FILE:qdlbanr>;$<TARGET_FILE:qdlview>"
    -DVERSION=${QDL_VERSION} -DGROFF=${QDL_GROFF} -P ${CMAKE_SOURCE_DIR}/cmake/windows_zip.cmake
  VERBATIM)
add_dependencies(qdl_windows_zip qdlbanr qdlview)
