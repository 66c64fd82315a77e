# Cross-building for 32-bit Windows (x86: the Windows that runs a board's
# DOS nodes natively) with Debian's mingw-w64 (package g++-mingw-w64-i686):
# cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QDL_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
