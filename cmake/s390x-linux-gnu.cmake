# Linux on IBM Z, which is big-endian, with Debian's cross compiler; the
# programs run here under qemu-user, which finds the target's libraries in
# the sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/s390x-linux-gnu)
# qemu's processor has no vector unit that a path of spanstat takes.
set(PROCESSOR_UNITS none)
