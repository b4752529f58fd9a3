# Linux on IBM Z, which is big-endian, with Debian's cross compiler; the
# programs run here under qemu-user, which finds the target's libraries in
# the sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
# clang++ where the build names it (the clang-* presets), for the same
# target and with the cross compiler's libraries.
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
endif()
set(CMAKE_CXX_COMPILER_TARGET s390x-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/s390x-linux-gnu)
# qemu's processor has no vector unit that a path of spanstat takes.
set(PROCESSOR_UNITS none)
