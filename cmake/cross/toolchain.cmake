# Cross-building for an ARM Linux target with Debian's cross compilers: the target's raylib
# (its windowless Memory platform) and GoogleTest come from a prefix of their own, which
# scripts/setup builds, and its programs run under qemu-user with the target's libraries.
# Included by the per-target files beside it, which set ORRERY_CROSS_TRIPLE, the processor,
# the emulator and the label the target's tests carry.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${ORRERY_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ORRERY_CROSS_TRIPLE}-g++)

# Where scripts/setup installed them: $ORRERY_PREFIX, as every script finds it, else /usr/local
if(DEFINED ENV{ORRERY_PREFIX})
  set(orrery_prefix $ENV{ORRERY_PREFIX})
else()
  set(orrery_prefix /usr/local)
endif()
set(ORRERY_CROSS_PREFIX ${orrery_prefix}/${ORRERY_CROSS_TRIPLE} CACHE PATH "Where the target's raylib and GoogleTest are")
set(CMAKE_FIND_ROOT_PATH ${ORRERY_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu-user finds the target's dynamic loader and C++ runtime under the cross compiler's root
set(CMAKE_CROSSCOMPILING_EMULATOR ${ORRERY_CROSS_QEMU};-L;/usr/${ORRERY_CROSS_TRIPLE})
