// Writing all of a buffer, the same on every platform.
#include <cerrno>

#include "system/descriptors.hpp"
#include "system/system_calls.hpp"

namespace qelini::os {

int write_all(int descriptor, const char* bytes, std::size_t size) {
    std::size_t done = 0;
    return write_all(descriptor, bytes, size, done);
}

int write_all(int descriptor, const char* bytes, std::size_t size, std::size_t& done) {
    done = 0;
    while (done < size) {
        // Cleared first, so that a value left by an earlier call is not taken for this write's
        // error.
        errno = 0;
        const long n = calls().write(descriptor, bytes + done, size - done);
        if (n > 0) {
            // With size 10 and a first write of 4, the next call offers 6 bytes from bytes + 4; if
            // that fails, done stays 4.
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return n < 0 && errno != 0 ? errno : EIO;
        }
    }
    return 0;
}

}  // namespace qelini::os
