// The names in a directory read straight from the kernel with getdents64: a
// directory stream (fdopendir) would look at the descriptor three more times
// and take a 32 KiB buffer for a listing that is usually a few names long.
#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include "system/directory_files.hpp"
#include "system/open_at_posix.hpp"
#include "system/system_calls.hpp"

namespace qelini::os {

int names_in(const Directory& directory, std::vector<std::string>& names) {
    names.clear();
    // A descriptor of its own: the held one may be O_PATH, and reading moves
    // its offset. It is closed at the end of the listing, not kept for the
    // sync after the copy: while it stays open the read of the old settings
    // and the copy would need one descriptor more than the run has spare.
    const UniqueDescriptor listed = open_at(directory.descriptor.get(), ".", O_RDONLY | O_DIRECTORY);
    if (!listed) {
        return errno;
    }
    constexpr std::size_t name_at = offsetof(struct dirent64, d_name);
    char block[2048];
    for (;;) {
        const long got = calls().getdents64(listed.get(), block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got == 0 ? 0 : errno;
        }
        const auto filled = static_cast<std::size_t>(got);
        for (std::size_t at = 0; at < filled;) {
            if (filled - at < name_at) {
                return EIO;
            }
            // Each record's fields are copied out, not read through a
            // pointer to a structure that was never made there.
            unsigned short length;
            std::memcpy(&length, block + at + offsetof(struct dirent64, d_reclen), sizeof length);
            if (length <= name_at || length > filled - at) {
                return EIO;  // a record that does not fit where the kernel put it
            }
            const char* name = block + at + name_at;
            const std::string entry(name, strnlen(name, length - name_at));
            if (entry != "." && entry != "..") {
                names.push_back(entry);
            }
            at += length;
        }
    }
}

}  // namespace qelini::os
