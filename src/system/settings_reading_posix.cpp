// Reading a settings file back on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "system/settings_reading.hpp"
#include "system/system.hpp"

namespace qelini::os {
namespace {

std::string kind_refused(const struct stat& status) {
    if (S_ISFIFO(status.st_mode)) {
        return "it is a FIFO; only a regular file is read";
    }
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
        return "it is a device; only a regular file is read";
    }
    if (S_ISDIR(status.st_mode)) {
        return "it is a directory";
    }
    if (S_ISSOCK(status.st_mode)) {
        return "it is a socket; only a regular file is read";
    }
    if (!S_ISREG(status.st_mode)) {
        return "it is not a regular file";
    }
    return "";
}

}  // namespace

ReadOutcome read_settings_text(const char* name, std::size_t limit) {
    if (std::string_view(name) == "-") {
        return read_descriptor_text(standard_input, limit);
    }
    ReadOutcome outcome;
    // O_NONBLOCK: a FIFO with no writer must not hold the open up; it is
    // refused below anyway. O_NOFOLLOW: a link is not followed.
    const int descriptor = ::open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        outcome.reason = error == ELOOP ? "it is a symbolic link; it is not followed" : error_text(error);
        return outcome;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        outcome.reason = error_text(errno);
    } else if (std::string refused = kind_refused(status); !refused.empty()) {
        outcome.reason = refused;
    } else if (static_cast<unsigned long long>(status.st_size) > limit) {
        outcome.reason = larger_than(limit);
    } else {
        // Back to ordinary reads: a regular file never blocks, but a file
        // server may answer EAGAIN to a non-blocking read.
        const int flags = fcntl(descriptor, F_GETFL);
        if (flags != -1) {
            fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
        }
        outcome = read_descriptor_text(descriptor, limit);
    }
    close_descriptor(descriptor, os::close);
    return outcome;
}

}  // namespace qelini::os
