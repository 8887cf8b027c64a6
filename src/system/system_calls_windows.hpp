#pragma once

// The table of system calls on Windows: only the descriptor calls that the
// files shared by every platform make (read, write, close); the Windows
// files call the rest directly.

#include <cstddef>

namespace qelini::os {

namespace real {
long read(int descriptor, char* bytes, std::size_t size);
long write(int descriptor, const char* bytes, std::size_t size);
int close(int descriptor);
}  // namespace real

struct SystemCalls {
    long (*read)(int descriptor, char* bytes, std::size_t size) = real::read;
    long (*write)(int descriptor, const char* bytes, std::size_t size) = real::write;
    int (*close)(int descriptor) = real::close;
};

}  // namespace qelini::os
