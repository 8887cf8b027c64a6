#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "first_difference.hpp"

namespace qelini::testing {

// Whether two texts are the same; when they are not, the failure shows the
// first difference with a few lines around it instead of both texts whole.
inline ::testing::AssertionResult same_text(std::string_view expected, std::string_view actual) {
    if (expected == actual) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << difference_shown(expected, actual);
}

}  // namespace qelini::testing
