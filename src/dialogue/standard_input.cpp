/*
 * Feeds a stream from a descriptor, one block at a time. underflow() is called when the block is
 * used up, and it sorts each read into data, end, retry, wait or failure. A failure is kept as
 * text, which also stops later reads.
 */
#include "dialogue/standard_input.hpp"

#include <cerrno>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace qelini {
namespace {

// Blocks until the descriptor has something to read (or has hung up).
void wait_until_readable(int descriptor) {
#if !defined(_WIN32)
    // Waits without a time limit and starts again after a signal. Any other poll error returns to
    // the caller, whose next read then decides.
    pollfd wanted{descriptor, POLLIN, 0};
    while (poll(&wanted, 1, -1) < 0 && errno == EINTR) {
    }
#else
    (void)descriptor;
#endif
}

}  // namespace

long StandardInput::system_read(int descriptor, char* bytes, std::size_t size) {
#if defined(_WIN32)
    return _read(descriptor, bytes, static_cast<unsigned>(size));
#else
    return static_cast<long>(::read(descriptor, bytes, size));
#endif
}

StandardInput::StandardInput(int descriptor, BlockRead block_read)
    : descriptor_(descriptor), block_read_(block_read) {}

StandardInput::int_type StandardInput::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    // A failed descriptor is not read again: the input has ended.
    while (failure_.empty()) {
        // Cleared so that a failed read that sets no errno is reported as EIO, not as some earlier
        // error.
        errno = 0;
        const long n = block_read_(descriptor_, block_, sizeof block_);
        if (n > 0) {
            setg(block_, block_, block_ + n);
            return traits_type::to_int_type(block_[0]);
        }
        // An end is not remembered, unlike a failure: a later call reads the descriptor again.
        if (n == 0) {
            return traits_type::eof();
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            wait_until_readable(descriptor_);
            continue;
        }
        failure_ = std::string("cannot read standard input: ") + std::strerror(errno != 0 ? errno : EIO);
    }
    return traits_type::eof();
}

}  // namespace qelini
