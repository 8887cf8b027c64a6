#pragma once

#include <string>

namespace qelini {

// Opens the settings file `name` for writing, created if missing and emptied
// if it is a regular file, and returns its descriptor; -1 with `reason` when
// it must not or cannot be written.
//
// On POSIX systems, the directory may be writable by others (a game
// directory owned by the game's account), so:
// - a symbolic link is followed only when it belongs to the running user or
//   to root, and the file opened is checked against the one looked at;
// - the open never blocks: a FIFO without a reader is refused;
// - the descriptor is never 0, 1 or 2, and a file that is also standard
//   output or standard error is refused;
// - a regular file is locked for the whole run before it is emptied, so a
//   second run at the same time is refused instead of mixing its records in.
// On Windows the file is opened in a share mode that lets others read it
// but not write it while the program runs.
int open_settings_descriptor(const char* name, std::string& reason);

// Closes a descriptor; false, with errno set, when the close reports a
// failure.
bool close_descriptor(int descriptor);

}  // namespace qelini
