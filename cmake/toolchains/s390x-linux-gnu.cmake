# IBM Z Linux, a big-endian processor, run under qemu-user: its test runs
# show that the byte handling does not depend on the host's byte order.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(VANDREL_CROSS_TRIPLET s390x-linux-gnu)
set(VANDREL_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
