# Linux on 64-bit RISC-V, with Debian's cross compiler; the programs run
# here under qemu-user, which finds the target's libraries in the sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CMAKE_CXX_COMPILER riscv64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-riscv64 -L /usr/riscv64-linux-gnu)
# qemu's processor has no vector unit that a path of spanstat takes.
set(PROCESSOR_UNITS none)
