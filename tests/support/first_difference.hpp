#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace qelini::testing {

// Where `expected` and `actual` first differ: the offset of the first byte
// that is not the same, or the length of the shorter where it begins the
// longer.
inline std::size_t first_difference(std::string_view expected, std::string_view actual) {
    const auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    return static_cast<std::size_t>(mismatch.first - expected.begin());
}

}  // namespace qelini::testing
