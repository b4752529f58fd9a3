# Windows on x86-64, with Debian's MinGW-w64 cross compiler (the POSIX
# threads flavour).  Linked statically, so that the .exe files need no DLL
# beyond the system's.  They run here under 64-bit wine, started directly
# rather than through the wrapper that asks for 32-bit wine, and with
# wine's own diagnostics off, so that standard error is the program's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all /usr/lib/wine/wine64)
