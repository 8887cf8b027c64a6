#pragma once

#include "dialogue/console.hpp"

namespace qelini {

// Answers a command line that has arguments: --help and -h show the usage
// (status 0), --version the version (status 0); either one that cannot be
// written says so on standard error (status 1). Anything else is named on
// one line with a pointer to --help (status 2). None of them touches
// qel.ini: only a run without arguments starts the dialogue.
int answer_arguments(int argc, const char* const* argv, Console& console);

}  // namespace qelini
