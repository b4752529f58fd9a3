# Linux on 64-bit RISC-V, with Debian's cross compiler; the programs run
# here under qemu-user, which finds the target's libraries in the sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
# clang++ where the build names it (the clang-* presets), for the same
# target and with the cross compiler's libraries.
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER riscv64-linux-gnu-g++)
endif()
set(CMAKE_CXX_COMPILER_TARGET riscv64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-riscv64 -L /usr/riscv64-linux-gnu)
# qemu's processor has no vector unit that a path of spanstat takes.
set(PROCESSOR_UNITS none)
