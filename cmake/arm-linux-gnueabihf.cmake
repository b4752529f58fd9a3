# Linux on 32-bit ARM (ARMv7 with hardware floating point, Debian's armhf),
# with Debian's cross compiler; the programs run here under qemu-user, which
# finds the target's libraries in the sysroot.  qemu-user opens files for
# its guest as the 64-bit process it is, so a 32-bit off_t would not fail
# here as it does on a 32-bit machine: the i686 suite, which runs natively,
# is the one that shows it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
# clang++ where the build names it (the clang-* presets), for the same
# target and with the cross compiler's libraries.
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
endif()
set(CMAKE_CXX_COMPILER_TARGET arm-linux-gnueabihf)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/arm-linux-gnueabihf)
# qemu's processor has NEON; its model of an ARMv7 without NEON, the
# Cortex-R5F, has none, and spanstat runs its path on machine words there:
# the suite runs spanstat there too.
set(PROCESSOR_UNITS NEON)
set(PROCESSOR_MODELS
    "cortex-r5f|none|qemu-arm -cpu cortex-r5f -L /usr/arm-linux-gnueabihf")
