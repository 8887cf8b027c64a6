#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "system/standard_streams.hpp"
#include "system/system_calls.hpp"

namespace qelini::os {
namespace {

bool is_closed(int descriptor) { return calls().fcntl(descriptor, F_GETFD, 0) == -1 && errno == EBADF; }

// Opens /dev/null on `descriptor`, which is closed; 0 or the errno.
int fill_with_null(int descriptor) {
    const int null = calls().openat(AT_FDCWD, "/dev/null", O_RDWR | O_NOCTTY, 0);
    if (null < 0) {
        return errno;
    }
    if (null != descriptor) {
        const int moved = calls().dup2(null, descriptor);
        const int error = errno;
        calls().close(null);
        if (moved != descriptor) {
            return error;
        }
    }
    struct stat status {};
    if (calls().fstat(descriptor, &status) != 0) {
        return errno;
    }
    return S_ISCHR(status.st_mode) ? 0 : ENODEV;
}

bool closed_when_started[3]{};
// The standard streams as they were at the start (a stream that was the
// settings file, as it was before /dev/null took its place): what the
// opening compares the file it holds with. The descriptors stay the same
// files for the whole run.
bool looked_at[3]{};
bool streams_looked_at = false;
struct stat status_at_start[3];

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

void keep_streams_off(const char* name, StandardStreams& streams) {
    // As they were at the start: a later call, for another name, finds the
    // streams an earlier one gave /dev/null already closed.
    if (!streams_looked_at) {
        streams_looked_at = true;
        for (int descriptor = 0; descriptor <= 2; ++descriptor) {
            looked_at[descriptor] = calls().fstat(descriptor, &status_at_start[descriptor]) == 0;
        }
    }
    // Only a regular file or a FIFO can be the settings file as well.
    struct stat settings {};
    bool settings_looked_at = false;
    for (int descriptor = 1; descriptor <= 2 && streams.error == 0; ++descriptor) {
        const struct stat& stream = status_at_start[descriptor];
        if (streams.closed[descriptor] || !looked_at[descriptor] ||
            !(S_ISREG(stream.st_mode) || S_ISFIFO(stream.st_mode))) {
            continue;
        }
        if (!settings_looked_at) {
            settings_looked_at = true;
            if (calls().fstatat(AT_FDCWD, name, &settings, 0) != 0) {
                return;
            }
        }
        if (same_file(stream, settings)) {
            streams.closed[descriptor] = true;
            streams.settings_file[descriptor] = true;
            streams.error = fill_with_null(descriptor);
        }
    }
}

int standard_stream_of(const struct stat& status) {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        struct stat stream {};
        if (looked_at[descriptor] ? same_file(status_at_start[descriptor], status)
                                  : calls().fstat(descriptor, &stream) == 0 && same_file(stream, status)) {
            return descriptor;
        }
    }
    return -1;
}

bool closed_at_start(int descriptor) { return descriptor >= 0 && descriptor <= 2 && closed_when_started[descriptor]; }

StandardStreams fill_closed_standard_streams() {
    StandardStreams found;
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        found.closed[descriptor] = is_closed(descriptor);
        closed_when_started[descriptor] = found.closed[descriptor];
    }
    // From the lowest, so that each open lands on the descriptor it fills.
    for (int descriptor = 0; descriptor <= 2 && found.error == 0; ++descriptor) {
        if (found.closed[descriptor]) {
            found.error = fill_with_null(descriptor);
        }
    }
    return found;
}

}  // namespace qelini::os
