# What the Linux cross builds share: Debian's cross compiler for
# VANDREL_CROSS_TRIPLET, its C library under /usr/<triplet>, and qemu-user
# (VANDREL_CROSS_QEMU) to run the programs it builds, the tests among them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VANDREL_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VANDREL_CROSS_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${VANDREL_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config looks only at the target's libraries (Debian's multiarch
# packages, libopenmpt-dev:arm64 say), never at the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${VANDREL_CROSS_TRIPLET}/pkgconfig)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VANDREL_CROSS_QEMU} -L /usr/${VANDREL_CROSS_TRIPLET})
