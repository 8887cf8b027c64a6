#pragma once

#include "dialogue/command_line.hpp"
#include "dialogue/console.hpp"

namespace qelini {

// qelini --show [--] [FILE] and qelini --answers [--] [FILE], as the command
// line read them: FILE is qel.ini in the current directory when left out,
// standard input for "-". --show says what the file means (status 0 when it
// has the shape a complete run writes, 1 otherwise); --answers prints the
// answers that make it again (status 0), or names the line that keeps them
// from being made (status 1, nothing on standard output). A file that cannot
// be read is status 255. Nothing is opened for writing.
int run_settings_mode(const CommandLine& line, Console& console);

}  // namespace qelini
