# Debian's s390x: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/linux-s390x.cmake (make test-cross ARCH=s390x).
set(QDL_CROSS_TRIPLE s390x-linux-gnu)
set(QDL_CROSS_PROCESSOR s390x)
set(QDL_CROSS_QEMU s390x)
set(QDL_CROSS_LOADER ld64.so.1)
set(QDL_DEBIAN_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
