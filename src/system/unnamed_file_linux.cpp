// A file without a name until it is complete, on Linux: O_TMPFILE makes it,
// linkat() names it, from the descriptor itself (AT_EMPTY_PATH) or, for an
// account without the power to link any open file, through /proc/self/fd.
#include <fcntl.h>

#include <cerrno>
#include <string>

#include "system/descriptor_path_linux.hpp"
#include "system/directory_files.hpp"
#include "system/open_at_posix.hpp"
#include "system/system_calls.hpp"

namespace qelini::os {

int create_unnamed_file(const Directory& directory, UniqueDescriptor& file) {
    file = open_at(directory.descriptor.get(), ".", O_TMPFILE | O_WRONLY | O_NOCTTY, 0600);
    return file ? 0 : (errno != 0 ? errno : EIO);
}

int link_unnamed_file(int descriptor, const Directory& directory, const std::string& name) {
    if (calls().linkat(descriptor, "", directory.descriptor.get(), name.c_str(), AT_EMPTY_PATH) == 0) {
        return 0;
    }
    const std::string self = descriptor_path(descriptor);
    if (calls().linkat(AT_FDCWD, self.c_str(), directory.descriptor.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    return errno != 0 ? errno : EIO;
}

}  // namespace qelini::os
