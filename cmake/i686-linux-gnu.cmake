# Linux on 32-bit x86, with Debian's cross compiler.  An x86-64 kernel runs
# 32-bit programs itself, so the programs run here natively, with no
# emulator, and linked statically, so that they need no 32-bit C library on
# this machine.  That makes this the one suite whose programs open files
# with the 32-bit system calls of a 32-bit machine: qemu-user opens files
# for its guest as the 64-bit process it is, and so hides a 32-bit off_t,
# which here fails on a file past 2 GiB as on a 32-bit machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
# clang++ where the build names it (the clang-* presets), for the same
# target and with the cross compiler's libraries.
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
endif()
set(CMAKE_CXX_COMPILER_TARGET i686-linux-gnu)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# qemu's models of an i686 without SSE2, the Pentium II, where spanstat
# runs its path on machine words, and of one with SSE2 and without AVX2,
# where it runs its SSE2 path: the suite runs spanstat there too.  (The
# Nehalem is a 64-bit processor, and qemu for 32-bit x86 warns of the two
# units of it that it cannot model unless they are off.)
set(PROCESSOR_MODELS
    "pentium2|none|qemu-i386 -cpu pentium2"
    "Nehalem|SSE2|qemu-i386 -cpu Nehalem,lm=off,syscall=off")
