# 64-bit ARM Linux (a Raspberry Pi 4 or 5 on a 64-bit system, ARM laptops), run under qemu-aarch64
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/cross/aarch64.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ORRERY_CROSS_TRIPLE aarch64-linux-gnu)
set(ORRERY_CROSS_QEMU qemu-aarch64)
set(ORRERY_CROSS_LABEL aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain.cmake)
