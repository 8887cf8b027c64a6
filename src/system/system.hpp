#pragma once

// Everything the program needs from the operating system, in one place:
// reading and writing descriptors, waiting for input, closing, the text line
// end, signals, and opening the settings file. posix.cpp and windows.cpp
// implement it; CMake builds the one for the target.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qelini::os {

constexpr int standard_input = 0;
constexpr int standard_output = 1;
constexpr int standard_error = 2;

// The exit status of a run whose settings file failed: -1 on Windows, where
// ERRORLEVEL shows it as such; 255, what -1 wraps to, where statuses are
// bytes.
#if defined(_WIN32)
constexpr int settings_failed_status = -1;
#else
constexpr int settings_failed_status = 255;
#endif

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

// Sets the signals up for a dialogue: a console reader that goes away or a
// file-size limit must not kill the run (both become write errors), and a
// hang-up ends the input like its end, so the answers read so far are kept.
void prepare_signals();

// The settings file as the opening left it.
struct OpenedSettings {
    int descriptor = -1;             // -1 when refused
    std::string reason;              // why it was refused
    std::vector<std::string> notes;  // what the admin should know (the old settings kept)
};

// Takes the settings file's exclusive lock without waiting: 0, or -1 with
// errno set. Tests hand in their own to put lock failures in.
using LockCall = int (*)(int descriptor);
int lock_exclusively(int descriptor);

// Opens the settings file `name` in the current directory for writing,
// created if missing and emptied if it has bytes, by the rules stated in the
// platform's file.
OpenedSettings open_settings_file(const char* name, LockCall lock = lock_exclusively);

// At the close: whether `descriptor` is still the file that `name` leads to.
// Returns an empty string when it is, else what happened to it.
std::string settings_file_lost(int descriptor, const char* name);

}  // namespace qelini::os
