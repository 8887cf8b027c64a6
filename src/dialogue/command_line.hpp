#pragma once

#include <iosfwd>

namespace qelini {

// Answers a command line that has arguments: --help and -h show the usage on
// `output` (status 0), --version the version (status 0); anything else shows
// the usage on `errors` (status 2). None of them touches qel.ini: only a run
// without arguments starts the dialogue.
int answer_arguments(int argc, const char* const* argv, std::ostream& output, std::ostream& errors);

}  // namespace qelini
