# Cross-building for another Linux machine with Debian's cross compilers,
# included by cmake/linux-<arch>.cmake, which sets QDL_CROSS_TRIPLE (the
# GNU triplet, as the compiler's name begins), QDL_CROSS_PROCESSOR,
# QDL_CROSS_QEMU (the qemu-user machine), QDL_CROSS_LOADER (the target's
# dynamic loader) and QDL_DEBIAN_ARCH (the packages' architecture).
#
# The target's programs run under qemu-user, through the target's loader
# with the libraries of /usr/<triple> (Debian's libc6-<arch>-cross and
# libstdc++6-<arch>-cross), so that no binfmt_misc registration is needed
# and the programs are the ones a package holds. Not with qemu's -L
# <prefix>: it makes every absolute path that exists under the prefix,
# "/" among them, name the prefix's file instead of the machine's. CTest,
# GoogleTest's discovery and every program a test starts go through the
# emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${QDL_CROSS_PROCESSOR})

find_program(CMAKE_C_COMPILER NAMES ${QDL_CROSS_TRIPLE}-gcc)
find_program(CMAKE_CXX_COMPILER NAMES ${QDL_CROSS_TRIPLE}-g++)
if(NOT CMAKE_CXX_COMPILER OR NOT CMAKE_C_COMPILER)
  message(FATAL_ERROR "No ${QDL_CROSS_TRIPLE}-g++ (apt-get install g++-${QDL_CROSS_TRIPLE})")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${QDL_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(QDL_QEMU NAMES qemu-${QDL_CROSS_QEMU}-static qemu-${QDL_CROSS_QEMU})
if(NOT QDL_QEMU)
  message(FATAL_ERROR "No qemu-${QDL_CROSS_QEMU} to run what the build makes (apt-get install qemu-user)")
endif()
set(QDL_CROSS_LIBRARIES /usr/${QDL_CROSS_TRIPLE}/lib)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QDL_QEMU} ${QDL_CROSS_LIBRARIES}/${QDL_CROSS_LOADER}
  --library-path ${QDL_CROSS_LIBRARIES})
