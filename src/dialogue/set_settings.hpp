#pragma once

#include "dialogue/command_line.hpp"
#include "dialogue/console.hpp"

namespace qelini {

// qelini --set KEY=VALUE [--set KEY=VALUE]... [--] [FILE], as the command
// line read it: FILE (qel.ini when left out) is written again as the dialogue
// writes it from the file's own answers with the answers of the values given
// in their place, by the rules a run changes qel.ini by (opened, locked and
// checked, its bytes kept in FILE.old, emptied in place and written at once).
// A line per key whose value changed is printed on standard output; a
// refusal is one line on standard error. Statuses: 0 done or nothing to
// change, 1 FILE not of the shape a complete run writes, 2 a key or value
// that cannot be set, 3 the change lines not written, 255 FILE refused, not
// read or not written.
int run_set_mode(const CommandLine& line, Console& console);

}  // namespace qelini
