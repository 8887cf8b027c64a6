#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "system/descriptors.hpp"
#include "system/signals.hpp"
#include "system/system_calls.hpp"

namespace qelini::os {

const std::string_view line_end = "\n";

std::string error_text(int error) { return std::strerror(error); }

namespace {

// Blocks until the descriptor has something to read, has hung up or has
// failed; returns the errno of a failed wait, 0 otherwise.
int wait_until_readable(int descriptor) {
    pollfd wanted{descriptor, POLLIN, 0};
    while (calls().poll(&wanted, 1, -1) < 0) {
        if (errno != EINTR) {
            return errno;
        }
        if (hang_up_received()) {
            return 0;
        }
    }
    // A descriptor that poll cannot watch would be polled without end.
    return (wanted.revents & POLLNVAL) != 0 ? EBADF : 0;
}

// A terminal whose other side has gone fails its reads with EIO, possibly
// before the hang-up signal arrives, and one that is not the controlling
// terminal gets no signal at all; that is a hang-up, not a read error. A
// gone terminal is no terminal to isatty() any more, but it is still a
// character device that polls as hung up.
bool terminal_hung_up(int descriptor) {
    struct stat status {};
    pollfd state{descriptor, 0, 0};
    return calls().fstat(descriptor, &status) == 0 && S_ISCHR(status.st_mode) && calls().poll(&state, 1, 0) == 1 &&
           (state.revents & POLLHUP) != 0;
}

}  // namespace

long read_some(int descriptor, char* bytes, std::size_t size, int& error) {
    for (;;) {
        if (hang_up_received()) {
            return 0;
        }
        errno = 0;
        const long n = calls().read(descriptor, bytes, size);
        if (n >= 0) {
            return n;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (const int failed = wait_until_readable(descriptor); failed != 0) {
                error = failed;
                return -1;
            }
            continue;
        }
        const int failed = errno != 0 ? errno : EIO;
        if (hang_up_received() || (failed == EIO && terminal_hung_up(descriptor))) {
            return 0;
        }
        error = failed;
        return -1;
    }
}

int read_at(int descriptor, char* bytes, std::size_t size, unsigned long long offset, std::size_t& got) {
    for (;;) {
        errno = 0;
        const long n = calls().pread(descriptor, bytes, size, static_cast<off_t>(offset));
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return 0;
        }
        if (errno != EINTR) {
            return errno != 0 ? errno : EIO;
        }
    }
}

int close_descriptor(int descriptor) {
    // After EINTR the descriptor is closed all the same (Linux, and POSIX
    // 2024 for the platforms that follow it); only real failures count.
    errno = 0;
    if (calls().close(descriptor) == 0 || errno == EINTR) {
        return 0;
    }
    return errno != 0 ? errno : EIO;
}

}  // namespace qelini::os
