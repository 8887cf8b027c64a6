#include "numbers/decimal_value.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "numbers/blank.hpp"
#include "numbers/shortest_text.hpp"

namespace qelini {
namespace {

// A decimal number as 0.DIGITS times ten to the `exponent`, its digits
// without leading or trailing zeros (none for zero).
struct Decimal {
    bool valid = false;
    bool negative = false;
    std::string digits;
    long long exponent = 0;
};

Decimal decimal_of(std::string_view text) {
    Decimal found;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        found.negative = text[at] == '-';
        ++at;
    }
    std::string all;
    long long before_point = 0;
    bool point = false;
    for (; at < text.size(); ++at) {
        if (is_digit(text[at])) {
            all += text[at];
            before_point += point ? 0 : 1;
        } else if (text[at] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (all.empty()) {
        return found;
    }
    // An exponent beyond any double's is held at a bound that still tells
    // it from every real one.
    constexpr long long exponent_bound = 1'000'000'000'000;
    long long exponent = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E' || text[at] == 'd' || text[at] == 'D')) {
        ++at;
        bool negative = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            negative = text[at] == '-';
            ++at;
        }
        if (at == text.size()) {
            return found;
        }
        for (; at < text.size() && is_digit(text[at]); ++at) {
            exponent = exponent < exponent_bound ? exponent * 10 + (text[at] - '0') : exponent_bound;
        }
        exponent = negative ? -exponent : exponent;
    }
    if (at != text.size()) {
        return found;
    }
    found.valid = true;
    const std::size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) {
        return found;  // zero
    }
    found.digits = all.substr(first, all.find_last_not_of('0') - first + 1);
    found.exponent = exponent + before_point - static_cast<long long>(first);
    return found;
}

}  // namespace

bool same_decimal_value(std::string_view a, std::string_view b) {
    const Decimal x = decimal_of(a);
    const Decimal y = decimal_of(b);
    if (!x.valid || !y.valid) {
        return false;
    }
    // Zero has no digits, and either sign.
    return x.digits == y.digits && (x.digits.empty() || (x.negative == y.negative && x.exponent == y.exponent));
}

bool read_as_typed(std::string_view typed, double read) {
    if (!std::isfinite(read)) {
        return false;
    }
    if (same_decimal_value(typed, shortest_text(read))) {
        return true;
    }
    // A double's exact value has at most 767 significant digits.
    std::array<char, 800> exact{};
    const auto written =
        std::to_chars(exact.data(), exact.data() + exact.size(), read, std::chars_format::scientific, 770);
    return written.ec == std::errc() &&
           same_decimal_value(typed, std::string_view(exact.data(), written.ptr - exact.data()));
}

}  // namespace qelini
