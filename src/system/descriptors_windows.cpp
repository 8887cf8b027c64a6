/*
 * Carries out descriptor reads and closes with the Windows C runtime. read_some and
 * close_descriptor go through calls(), while read_at uses the runtime directly and moves the file
 * offset.
 */
#include <io.h>

#include <cerrno>
#include <cstring>

#include "system/descriptors.hpp"
#include "system/system_calls.hpp"

namespace qelini::os {

// The file is a text file on Windows too.
const std::string_view line_end = "\r\n";

namespace real {

long read(int descriptor, char* bytes, std::size_t size) {
    // _read returns an int, so a larger request is cut to what an int can hold and the caller sees
    // a short read.
    return _read(descriptor, bytes, static_cast<unsigned>(size > 0x7fffffff ? 0x7fffffff : size));
}

long write(int descriptor, const char* bytes, std::size_t size) {
    return _write(descriptor, bytes, static_cast<unsigned>(size > 0x7fffffff ? 0x7fffffff : size));
}

int close(int descriptor) { return _close(descriptor); }

}  // namespace real

std::string error_text(int error) { return std::strerror(error); }

long read_some(int descriptor, char* bytes, std::size_t size, int& error) {
    for (;;) {
        // Cleared first so that a failure which sets no errno becomes EIO below instead of
        // reporting a stale error.
        errno = 0;
        const long n = calls().read(descriptor, bytes, size);
        if (n >= 0) {
            return n;
        }
        // There is no wait here: a descriptor that is not ready is simply read again at once.
        if (errno == EINTR || errno == EAGAIN) {
            continue;
        }
        error = errno != 0 ? errno : EIO;
        return -1;
    }
}

int read_at(int descriptor, char* bytes, std::size_t size, unsigned long long offset, std::size_t& got) {
    // Only a descriptor of the program's own is read this way: moving its
    // offset moves nothing anyone else reads.
    if (_lseeki64(descriptor, static_cast<long long>(offset), SEEK_SET) < 0) {
        return errno;
    }
    const int n = _read(descriptor, bytes, static_cast<unsigned>(size > 0x7fffffff ? 0x7fffffff : size));
    if (n < 0) {
        return errno;
    }
    // Set on success only; after an error `got` keeps its old value.
    got = static_cast<std::size_t>(n);
    return 0;
}

int close_descriptor(int descriptor) {
    errno = 0;
    if (calls().close(descriptor) == 0) {
        return 0;
    }
    return errno != 0 ? errno : EIO;
}

}  // namespace qelini::os
