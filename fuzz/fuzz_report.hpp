#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "first_difference.hpp"

namespace qelini::fuzzing {

// Prints where what the program did and what the model predicts first differ,
// then aborts so that the fuzzer keeps the input.
[[noreturn]] inline void report_difference(const char* what, const std::string& expected, const std::string& actual) {
    std::fprintf(stderr, "qelini fuzzer: %s differs from the model (expected: the model; actual: the program)\n%s",
                 what, testing::difference_shown(expected, actual).c_str());
    std::abort();
}

inline void expect_same(const char* what, const std::string& expected, const std::string& actual) {
    if (expected != actual) {
        report_difference(what, expected, actual);
    }
}

}  // namespace qelini::fuzzing
