#include "system/open_at_posix.hpp"

#include <fcntl.h>

#include <cerrno>

#include "system/system_calls.hpp"

namespace qelini::os {

int above_standard(int descriptor) {
    if (descriptor < 0 || descriptor > 2) {
        return descriptor;
    }
    const int moved = calls().fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    // With a limit of three descriptors there is no fourth: EINVAL says that.
    const int error = errno == EINVAL ? EMFILE : errno;
    calls().close(descriptor);
    errno = error;
    return moved;
}

UniqueDescriptor open_at(int directory, const char* name, int flags, mode_t mode) {
    return UniqueDescriptor(above_standard(calls().openat(directory, name, flags | O_CLOEXEC, mode)));
}

}  // namespace qelini::os
