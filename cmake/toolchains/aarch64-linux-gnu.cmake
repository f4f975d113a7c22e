# 64-bit ARM Linux (Raspberry Pi, ARM laptops and servers), run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VANDREL_CROSS_TRIPLET aarch64-linux-gnu)
set(VANDREL_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
