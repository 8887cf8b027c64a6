#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "first_difference.hpp"

namespace qelini::fuzzing {

// Prints where what the program did and what the model predicts first differ,
// then aborts so that the fuzzer keeps the input.
[[noreturn]] inline void report_difference(const char* what, const std::string& expected, const std::string& actual) {
    const std::size_t at = testing::first_difference(expected, actual);
    const std::size_t from = at > 60 ? at - 60 : 0;
    std::fprintf(stderr,
                 "qelini fuzzer: %s differs from the model at byte %zu\n--- expected (model):\n%s\n--- actual "
                 "(program):\n%s\n",
                 what, at, expected.substr(from, 200).c_str(), actual.substr(from, 200).c_str());
    std::abort();
}

inline void expect_same(const char* what, const std::string& expected, const std::string& actual) {
    if (expected != actual) {
        report_difference(what, expected, actual);
    }
}

}  // namespace qelini::fuzzing
