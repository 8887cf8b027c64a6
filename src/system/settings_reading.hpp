#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "system/file_problem.hpp"
#include "system/settings_opening.hpp"

namespace qelini::os {

// A settings file read back, or what stood in the way.
struct ReadOutcome {
    bool read = false;
    std::string bytes;    // the whole file; nothing when not read
    FileProblem problem;  // when not read
};

// Reads the whole file `name` for reading only, or standard input for "-"
// (a device refused unread, but for a terminal and /dev/null). A descriptor
// the program was started with, named as the shell names one (/dev/stdin,
// /dev/fd/N, /proc/self/fd/N), is read through the descriptor.
// The name is walked by the link-trust rule of the opening, so no link that
// another account could have planted is followed; a device, a socket or a
// directory is refused without reading it, as is a file of more than
// `limit` bytes, and a file on a file system of the kernel's own (proc,
// sysfs, tracefs, debugfs), standard input too. A FIFO is read as it comes,
// once a writer has opened it, and so is standard input, up to `limit`
// bytes and one more, and refused when it has that one more. A lease that
// another program holds is waited for, after `lease_wait` was told. Nothing
// is opened for writing.
// What is read besides a regular file: a reading mode reads a FIFO or
// standard input as it comes; a file about to be changed is a regular file.
// `writer_wait` is told before the reading waits for a FIFO's first bytes,
// when none have come yet.
enum class ReadKinds { files_and_streams, regular_files };
using WriterWaitNotice = std::function<void()>;
ReadOutcome read_settings_text(const char* name, std::size_t limit, const LeaseWaitNotice& lease_wait = nullptr,
                               ReadKinds kinds = ReadKinds::files_and_streams,
                               const WriterWaitNotice& writer_wait = nullptr);

// Whether a reading of `name` reads standard input, whatever it is: "-",
// and on Linux each name of descriptor 0 (/dev/stdin, /dev/fd/0,
// /proc/self/fd/0 and the like), read through the descriptor.
bool names_standard_input(const char* name);

// Reads `descriptor` to its end, refusing it once more than `limit` bytes
// have come; the same on every platform.
ReadOutcome read_descriptor_text(int descriptor, std::size_t limit);

// Reads the regular file open on `descriptor` from its start to its end, at
// offsets, so that neither a hang-up nor the descriptor's offset cuts it
// short; refused once more than `limit` bytes have come. `size` is the size
// its status gave: room for it is made at once, more only as more comes.
ReadOutcome read_file_text(int descriptor, std::size_t limit, unsigned long long size);

}  // namespace qelini::os
