# Linux on 64-bit ARM, with Debian's cross compiler; the programs run here
# under qemu-user, which finds the target's libraries in the sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
# clang++ where the build names it (the clang-* presets), for the same
# target and with the cross compiler's libraries.
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
endif()
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
# The vector units of qemu's processor that a path of spanstat takes.
set(PROCESSOR_UNITS NEON)
