# Debian's i386: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i386.cmake (make test-cross ARCH=i386).
set(QDL_CROSS_TRIPLE i686-linux-gnu)
set(QDL_CROSS_PROCESSOR i686)
set(QDL_CROSS_QEMU i386)
set(QDL_CROSS_LOADER ld-linux.so.2)
set(QDL_DEBIAN_ARCH i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
