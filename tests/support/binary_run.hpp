#pragma once

#include <string>

namespace qelini::testing {

// What one run of the built qelini binary did, in a fresh empty directory.
struct BinaryRun {
    int status = -1;  // exit status, or 128 + signal number
    std::string output;
    std::string errors;
    std::string settings;  // qel.ini afterwards
    std::string files;     // names left in the directory, one per line, sorted
};

// Runs the binary with `typed` as its standard input. The binary's path comes
// from the build (QELINI_BINARY).
BinaryRun run_binary(const std::string& typed);

}  // namespace qelini::testing
