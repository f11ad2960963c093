# 32-bit ARM Linux with hardware floating point (Raspberry Pi OS's 32-bit system), run under qemu-arm
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/cross/armhf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ORRERY_CROSS_TRIPLE arm-linux-gnueabihf)
set(ORRERY_CROSS_QEMU qemu-arm)
set(ORRERY_CROSS_LABEL armhf)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain.cmake)
