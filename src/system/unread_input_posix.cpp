// The rest of a regular file, with pread from the current offset, which
// pread leaves where it is.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system/unread_input.hpp"

namespace qelini::os {

namespace {

long positional_read(int descriptor, char* bytes, std::size_t size, long long offset) {
    return static_cast<long>(pread(descriptor, bytes, size, static_cast<off_t>(offset)));
}

}  // namespace

long unread_input(int descriptor, char* bytes, std::size_t size) {
    return unread_input(descriptor, bytes, size, positional_read);
}

long unread_input(int descriptor, char* bytes, std::size_t size, PositionalReadCall call) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        return -1;
    }
    const off_t offset = lseek(descriptor, 0, SEEK_CUR);
    if (offset < 0) {
        return -1;
    }
    std::size_t got = 0;
    while (got < size) {
        const long n =
            call(descriptor, bytes + got, size - got, static_cast<long long>(offset + static_cast<off_t>(got)));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;  // a rest only partly seen is not the rest
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<long>(got);
}

}  // namespace qelini::os
