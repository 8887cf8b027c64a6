#pragma once

#include <cstddef>
#include <string>

namespace qelini::os {

// A settings file read back, or why it could not be.
struct ReadOutcome {
    bool read = false;
    std::string bytes;
    std::string reason;  // when not read
};

// The most a settings file is read with: what a run writes is some hundreds of
// bytes, and a thousand custom passes are some tens of kilobytes.
inline constexpr std::size_t settings_read_limit = 1024 * 1024;

// Reads the whole file `name` for reading only, or standard input for "-".
// A named file that is a link, a FIFO, a device or a directory is refused
// without reading it, as is one of more than `limit` bytes; standard input
// is read up to `limit` bytes and one more, and refused when it has that
// one more. Nothing is opened for writing.
ReadOutcome read_settings_text(const char* name, std::size_t limit);

// Reads `descriptor` to its end, refusing it once more than `limit` bytes
// have come; the same on every platform.
ReadOutcome read_descriptor_text(int descriptor, std::size_t limit);

// Why a file of more than `limit` bytes is refused.
std::string larger_than(std::size_t limit);

}  // namespace qelini::os
