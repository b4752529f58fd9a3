# Linux on 64-bit little-endian POWER (Debian's ppc64el), with Debian's
# cross compiler; the programs run here under qemu-user, which finds the
# target's libraries in the sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
# clang++ where the build names it (the clang-* presets), for the same
# target and with the cross compiler's libraries.
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER powerpc64le-linux-gnu-g++)
endif()
set(CMAKE_CXX_COMPILER_TARGET powerpc64le-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc64le -L /usr/powerpc64le-linux-gnu)
# The vector units of qemu's processor that a path of spanstat takes.
set(PROCESSOR_UNITS VSX)
