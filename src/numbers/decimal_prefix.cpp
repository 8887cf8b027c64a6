#include "numbers/decimal_prefix.hpp"

#include <array>
#include <cstdlib>
#include <string>

#include "numbers/blank.hpp"

namespace qelini {
namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr bool is_exponent_letter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

std::string_view skip_blanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i])) {
        ++i;
    }
    return text.substr(i);
}

}  // namespace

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
        return 0.0;
    }
    std::size_t exponent_letter = std::string_view::npos;
    if (end < text.size() && is_exponent_letter(text[end])) {
        std::size_t j = end + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        if (j < text.size() && is_digit(text[j])) {
            exponent_letter = end;
            for (end = j; end < text.size() && is_digit(text[end]); ++end) {
            }
        }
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
