/*
 * Puts the console's byte interfaces on top of the descriptor calls, turning a read error into a
 * message and passing a write error on as its errno. The closed variants touch no descriptor and
 * fail each call with EBADF.
 */
#include "system/byte_streams.hpp"

#include <cerrno>

#include "system/descriptors.hpp"
#include "system/unread_input.hpp"

namespace qelini {

std::size_t DescriptorSource::read(char* bytes, std::size_t size, std::string& failure) {
    // Later reads look like the end of input and leave `failure` untouched, so the error is
    // reported once.
    if (failed_) {
        return 0;
    }
    int error = 0;
    const long n = os::read_some(descriptor_, bytes, size, error);
    if (n < 0) {
        failed_ = true;
        failure = "cannot read standard input: " + os::error_text(error);
        return 0;
    }
    return static_cast<std::size_t>(n);
}

long DescriptorSource::peek_rest(std::string& rest, std::size_t limit) {
    return failed_ ? -1 : os::unread_input(descriptor_, rest, limit);
}

int DescriptorSink::write(std::string_view bytes) { return os::write_all(descriptor_, bytes.data(), bytes.size()); }

std::size_t ClosedSource::read(char*, std::size_t, std::string& failure) {
    failure = "cannot read standard input: " + os::error_text(EBADF);
    return 0;
}

int ClosedSink::write(std::string_view) { return EBADF; }

}  // namespace qelini
