# The language and warnings of every part of the project, the tests too.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion
                    -Wsign-conversion -Wold-style-cast)
# A 64-bit off_t on every platform, 32-bit ones too, where open, fstat and
# lseek would otherwise fail on a file past 2 GiB ("Value too large for
# defined data type"); MinGW-w64 takes it as well.  It changes nothing where
# off_t is 64 bits anyway.
add_compile_definitions(_FILE_OFFSET_BITS=64)
