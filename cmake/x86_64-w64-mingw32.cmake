# Windows on x86-64, with Debian's MinGW-w64 cross compiler (the POSIX
# threads flavour).  Linked statically, so that the .exe files need no DLL
# beyond the system's.  They run here under 64-bit wine, as cmake/wine
# starts it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine)
