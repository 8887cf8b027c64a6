#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace qelini::testing {

// Where `expected` and `actual` first differ: the offset of the first byte
// that is not the same, or the length of the shorter where it begins the
// longer.
inline std::size_t first_difference(std::string_view expected, std::string_view actual) {
    const auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    return static_cast<std::size_t>(mismatch.first - expected.begin());
}

namespace detail {

// The lines of `text` from `first` (counted from 1) to `last`, numbered, with
// bytes a terminal would not show as themselves escaped; `marked` gets a '>'.
inline std::string numbered_lines(std::string_view text, std::size_t first, std::size_t last, std::size_t marked) {
    std::string shown;
    std::size_t number = 1;
    std::size_t at = 0;
    while (number <= last && at <= text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (at == text.size() && number > 1) {
            break;  // nothing after the last line end
        }
        if (number >= first) {
            shown += (number == marked ? "> " : "  ") + std::to_string(number) + "| ";
            for (const char c : text.substr(at, end - at)) {
                const auto byte = static_cast<unsigned char>(c);
                if (byte < 32 || byte >= 127 || c == '\\') {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
                    shown += escaped;
                } else {
                    shown += c;
                }
            }
            shown += end < text.size() ? "\n" : "(no line end)\n";
        }
        if (end == text.size()) {
            break;
        }
        at = end + 1;
        ++number;
    }
    return shown;
}

}  // namespace detail

// The first difference as a reader wants it: where it is, and the few lines
// around it on either side, not the whole text.
inline std::string difference_shown(std::string_view expected, std::string_view actual, std::size_t around = 3) {
    const std::size_t at = first_difference(expected, actual);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(expected.begin(), expected.begin() + at, '\n'));
    const std::size_t first = line > around ? line - around : 1;
    return "first difference at byte " + std::to_string(at) + ", line " + std::to_string(line) + "\n--- expected:\n" +
           detail::numbered_lines(expected, first, line + around, line) + "--- actual:\n" +
           detail::numbered_lines(actual, first, line + around, line);
}

}  // namespace qelini::testing
