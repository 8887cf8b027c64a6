// Writing all of a buffer, the same on every platform: only the raw call
// differs, and it is handed in.
#include <cerrno>

#include "system/descriptors.hpp"

namespace qelini::os {

int write_all(int descriptor, const char* bytes, std::size_t size, WriteCall call) {
    std::size_t done = 0;
    while (done < size) {
        errno = 0;
        const long n = call(descriptor, bytes + done, size - done);
        if (n > 0) {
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
