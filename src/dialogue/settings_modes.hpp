#pragma once

#include "dialogue/command_line.hpp"
#include "dialogue/console.hpp"

namespace qelini {

// qelini --show [--json] [--] [FILE], qelini --answers [--] [FILE] and
// qelini --diff [--] [OLD [NEW]], as the command line read them: FILE is
// qel.ini in the current directory when left out, OLD qel.ini.old, NEW
// qel.ini; "-" is standard input. --show says what the file means, as text or
// JSON (status 0 when it has the shape a complete run writes, 1 otherwise);
// --answers prints the answers that make it again (status 0), or names the
// line that keeps them from being made (status 1, nothing on standard
// output); --diff shows what differs (status 0 the same, 1 different). A
// file that cannot be read is status 255, output that cannot be written 3.
// Nothing is opened for writing.
int run_settings_mode(const CommandLine& line, Console& console);

}  // namespace qelini
