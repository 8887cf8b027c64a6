#pragma once

// Descriptors: the standard streams and the settings file are read, written
// and closed through these calls, on every platform.

#include <cstddef>
#include <string>
#include <string_view>

namespace qelini::os {

constexpr int standard_input = 0;
constexpr int standard_output = 1;
constexpr int standard_error = 2;

// One read that settles every way a read can be put off: an interrupted read
// is retried, a descriptor that is not ready (a non-blocking pipe) is waited
// for. Returns the bytes read, 0 at the end of the input (and once the
// terminal has hung up), or -1 with `error` set.
long read_some(int descriptor, char* bytes, std::size_t size, int& error);

// Reads up to `size` bytes at `offset` of a file, without moving its offset;
// an interrupted read is retried. `got` is 0 at the end. 0 or the errno.
int read_at(int descriptor, char* bytes, std::size_t size, unsigned long long offset, std::size_t& got);

// Writes all `size` bytes: short writes are continued, interrupted ones
// retried. Returns 0, or the errno of the failure; a write that takes
// nothing without saying why is EIO, never retried for ever.
int write_all(int descriptor, const char* bytes, std::size_t size);
// The same, saying in `done` how many bytes the writes reported written,
// also when one failed.
int write_all(int descriptor, const char* bytes, std::size_t size, std::size_t& done);

// Closes a descriptor. Returns 0, or the errno of a real failure (EIO when
// the system fails it without saying why).
int close_descriptor(int descriptor);

// The system's words for an errno value.
std::string error_text(int error);

// The text line end of the platform's files: "\r\n" on Windows.
extern const std::string_view line_end;

}  // namespace qelini::os
