#include <io.h>

#include <cerrno>
#include <cstring>

#include "system/descriptors.hpp"

namespace qelini::os {

// The file is a text file on Windows too.
const std::string_view line_end = "\r\n";

long read(int descriptor, char* bytes, std::size_t size) {
    return _read(descriptor, bytes, static_cast<unsigned>(size > 0x7fffffff ? 0x7fffffff : size));
}

long write(int descriptor, const char* bytes, std::size_t size) {
    return _write(descriptor, bytes, static_cast<unsigned>(size > 0x7fffffff ? 0x7fffffff : size));
}

int close(int descriptor) { return _close(descriptor); }

std::string error_text(int error) { return std::strerror(error); }

long read_some(int descriptor, char* bytes, std::size_t size, ReadCall call, int& error) {
    for (;;) {
        errno = 0;
        const long n = call(descriptor, bytes, size);
        if (n >= 0) {
            return n;
        }
        if (errno == EINTR || errno == EAGAIN) {
            continue;
        }
        error = errno != 0 ? errno : EIO;
        return -1;
    }
}

int close_descriptor(int descriptor, CloseCall call) {
    errno = 0;
    if (call(descriptor) == 0) {
        return 0;
    }
    return errno != 0 ? errno : EIO;
}

}  // namespace qelini::os
