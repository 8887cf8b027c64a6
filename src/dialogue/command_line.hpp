#pragma once

#include "dialogue/console.hpp"

namespace qelini {

// Whether the command line asks for the dialogue: no arguments, or "--"
// alone (it ends the options, and none was given).
bool starts_dialogue(int argc, const char* const* argv);

// Answers a command line that does not start the dialogue: --help and -h
// show the usage (status 0), --version the version, copyright and licence
// (status 0); either one that cannot be written says so on standard error
// (status 1). "--" ends the options; anything else, or anything after them,
// is named on one line with a pointer to --help (status 2). None of them
// touches qel.ini.
int answer_arguments(int argc, const char* const* argv, Console& console);

}  // namespace qelini
