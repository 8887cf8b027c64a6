#include "numbers/decimal_prefix.hpp"

#include <array>
#include <cstdlib>
#include <string>

#include "numbers/blank.hpp"

namespace qelini {
namespace {

constexpr bool is_exponent_letter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

std::string_view skip_blanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i])) {
        ++i;
    }
    return text.substr(i);
}

// The end of the real number at the start of `text` (after any blanks), and
// the position of its exponent letter, npos when it has none; 0 when there
// is no number.
struct RealExtent {
    std::size_t end = 0;
    std::size_t exponent_letter = std::string_view::npos;
};

RealExtent real_extent(std::string_view text) {
    RealExtent extent;
    std::size_t end = 0;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) {
        ++end;
    }
    bool any_digit = false;
    for (; end < text.size() && is_digit(text[end]); ++end) {
        any_digit = true;
    }
    if (end < text.size() && text[end] == '.') {
        for (++end; end < text.size() && is_digit(text[end]); ++end) {
            any_digit = true;
        }
    }
    if (!any_digit) {
        return extent;
    }
    if (end < text.size() && is_exponent_letter(text[end])) {
        std::size_t j = end + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        if (j < text.size() && is_digit(text[j])) {
            extent.exponent_letter = end;
            for (end = j; end < text.size() && is_digit(text[end]); ++end) {
            }
        }
    }
    extent.end = end;
    return extent;
}

// The length of the sign and digits at the start of `text`; 0 without digits.
std::size_t integer_extent(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    const std::size_t digits_start = i;
    while (i < text.size() && is_digit(text[i])) {
        ++i;
    }
    return i > digits_start ? i : 0;
}

}  // namespace

bool is_whole_integer(std::string_view text) { return !text.empty() && integer_extent(text) == text.size(); }

bool is_whole_real(std::string_view text) { return !text.empty() && real_extent(text).end == text.size(); }

std::string integer_prefix_text(std::string_view text) {
    text = skip_blanks(text);
    const std::size_t end = integer_extent(text);
    const bool negative = end > 0 && text[0] == '-';
    std::size_t first = end > 0 && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    while (first < end && text[first] == '0') {
        ++first;
    }
    if (first == end) {
        return "0";
    }
    std::string digits;
    if (negative) {
        digits += '-';
    }
    digits.append(text.substr(first, end - first));
    return digits;
}

std::int32_t integer_prefix(std::string_view text) {
    text = skip_blanks(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Unsigned arithmetic wraps modulo 2^32 by definition; the conversion to
    // int32_t at the end is modular as well.
    std::uint32_t value = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        value = value * 10U + static_cast<std::uint32_t>(text[i] - '0');
    }
    if (negative) {
        value = 0U - value;
    }
    return static_cast<std::int32_t>(value);
}

double floating_prefix(std::string_view text) {
    text = skip_blanks(text);
    const RealExtent extent = real_extent(text);
    const std::size_t end = extent.end;
    const std::size_t exponent_letter = extent.exponent_letter;
    if (end == 0) {
        return 0.0;
    }

    // strtod gets a copy of exactly the matched prefix, with 'e' for the
    // exponent letter: a plain decimal number that it must take whole, so
    // its own extensions (names, hexadecimal) never come into play.
    std::array<char, 256> small{};
    std::string large;
    char* number = small.data();
    if (end >= small.size()) {
        large.assign(text.substr(0, end));
        number = large.data();
    } else {
        text.copy(number, end);
        number[end] = '\0';
    }
    if (exponent_letter != std::string_view::npos) {
        number[exponent_letter] = 'e';
    }
    return std::strtod(number, nullptr);
}

}  // namespace qelini
