// The rest of a regular file, read at the current offset, which a read at an
// offset leaves where it is.
#include <sys/stat.h>

#include "system/descriptors.hpp"
#include "system/system_calls.hpp"
#include "system/unread_input.hpp"

namespace qelini::os {

long unread_input(int descriptor, char* bytes, std::size_t size) {
    struct stat status {};
    if (calls().fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        return -1;
    }
    const off_t offset = calls().lseek(descriptor, 0, SEEK_CUR);
    if (offset < 0) {
        return -1;
    }
    std::size_t got = 0;
    while (got < size) {
        std::size_t n = 0;
        if (read_at(descriptor, bytes + got, size - got, static_cast<unsigned long long>(offset) + got, n) != 0) {
            return -1;  // a rest only partly seen is not the rest
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    return static_cast<long>(got);
}

}  // namespace qelini::os
