# Cross-building for Windows with Debian's mingw-w64, included by the
# toolchain file of each machine (cmake/mingw-w64-x86_64.cmake,
# cmake/mingw-w64-i686.cmake), which sets QDL_MINGW_TRIPLE and
# CMAKE_SYSTEM_PROCESSOR first.
#
# The POSIX-threads flavour of the compiler is preferred: its C++ library has
# std::thread, which the tests use. Everything is linked statically, so the
# programs need no DLL beyond those of Windows itself.
set(CMAKE_SYSTEM_NAME Windows)

find_program(CMAKE_C_COMPILER NAMES ${QDL_MINGW_TRIPLE}-gcc-posix ${QDL_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${QDL_MINGW_TRIPLE}-g++-posix ${QDL_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${QDL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QDL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
