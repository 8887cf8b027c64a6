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

// The raw calls, as the system makes them: bytes moved, 0, or -1 with errno
// set. Tests and the fuzzers put failures in by handing in their own.
using ReadCall = long (*)(int descriptor, char* bytes, std::size_t size);
using WriteCall = long (*)(int descriptor, const char* bytes, std::size_t size);
using CloseCall = int (*)(int descriptor);

long read(int descriptor, char* bytes, std::size_t size);
long write(int descriptor, const char* bytes, std::size_t size);
int close(int descriptor);

// One read that settles every way a read can be put off: an interrupted read
// is retried, a descriptor that is not ready (a non-blocking pipe) is waited
// for. Returns the bytes read, 0 at the end of the input (and once the
// terminal has hung up), or -1 with `error` set.
long read_some(int descriptor, char* bytes, std::size_t size, ReadCall call, int& error);

// Writes all `size` bytes: short writes are continued, interrupted ones
// retried. Returns 0, or the errno of the failure; a write that takes
// nothing without saying why is EIO, never retried for ever.
int write_all(int descriptor, const char* bytes, std::size_t size, WriteCall call);

// Closes a descriptor. Returns 0, or the errno of a real failure.
int close_descriptor(int descriptor, CloseCall call);

// The system's words for an errno value.
std::string error_text(int error);

// The text line end of the platform's files: "\r\n" on Windows.
extern const std::string_view line_end;

}  // namespace qelini::os
