# Debian's arm64: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/linux-arm64.cmake (make test-cross ARCH=arm64).
set(QDL_CROSS_TRIPLE aarch64-linux-gnu)
set(QDL_CROSS_PROCESSOR aarch64)
set(QDL_CROSS_QEMU aarch64)
set(QDL_CROSS_LOADER ld-linux-aarch64.so.1)
set(QDL_DEBIAN_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
