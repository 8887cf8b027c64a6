// The lease-break time as Linux says it, in /proc: a number and a line end.
// Read and parsed by hand: the C library's formatted input would bring its
// locale and wide-character machinery into the program for one number.
#include <fcntl.h>
#include <unistd.h>

#include "system/system_calls.hpp"

namespace qelini::os::real {

long lease_break_seconds() {
    const int setting = ::open("/proc/sys/fs/lease-break-time", O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (setting < 0) {
        return -1;
    }
    char text[32];
    const ssize_t got = ::read(setting, text, sizeof text);
    ::close(setting);
    long seconds = 0;
    ssize_t at = 0;
    for (; at < got && text[at] >= '0' && text[at] <= '9'; ++at) {
        if (__builtin_mul_overflow(seconds, 10, &seconds) ||
            __builtin_add_overflow(seconds, text[at] - '0', &seconds)) {
            return -1;
        }
    }
    // A number and its line end, as the kernel writes it; anything else (a
    // negative time, words, a number longer than the buffer) says nothing.
    return at > 0 && at < got && text[at] == '\n' ? seconds : -1;
}

}  // namespace qelini::os::real
