# Debian's armhf: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/linux-armhf.cmake (make test-cross ARCH=armhf).
set(QDL_CROSS_TRIPLE arm-linux-gnueabihf)
set(QDL_CROSS_PROCESSOR arm)
set(QDL_CROSS_QEMU arm)
set(QDL_CROSS_LOADER ld-linux-armhf.so.3)
set(QDL_DEBIAN_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
