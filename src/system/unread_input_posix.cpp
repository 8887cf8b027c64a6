// The rest of a regular file, read at the current offset, which a read at an
// offset leaves where it is.
#include <sys/stat.h>

#include <algorithm>

#include "system/descriptors.hpp"
#include "system/system_calls.hpp"
#include "system/unread_input.hpp"

namespace qelini::os {

long unread_input(int descriptor, std::string& rest, std::size_t limit) {
    struct stat status {};
    if (calls().fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        return -1;
    }
    const off_t offset = calls().lseek(descriptor, 0, SEEK_CUR);
    if (offset < 0) {
        return -1;
    }
    // Room for what the status says is left and one byte to see its end; more
    // only if the file has grown meanwhile. A rest of a few hundred bytes so
    // costs no large buffer that the program would map and unmap.
    const auto left = static_cast<unsigned long long>(status.st_size > offset ? status.st_size - offset : 0);
    const std::size_t start = rest.size();
    std::size_t room = static_cast<std::size_t>(std::min<unsigned long long>(limit, left + 1));
    std::size_t got = 0;
    while (got < limit) {
        if (got == room) {
            room = limit - room < room ? limit : 2 * room;
        }
        rest.resize(start + room);
        std::size_t n = 0;
        if (read_at(descriptor, rest.data() + start + got, room - got, static_cast<unsigned long long>(offset) + got,
                    n) != 0) {
            rest.resize(start);
            return -1;  // a rest only partly seen is not the rest
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    rest.resize(start + got);
    return static_cast<long>(got);
}

}  // namespace qelini::os
