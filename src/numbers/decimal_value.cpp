/*
 * Compares and adds decimal numbers given as text, digit by digit, so that no binary rounding
 * enters the result. decimal_of first turns a text into a Decimal, whose digits are trimmed of
 * zeros so that equal numbers have equal fields. Sums go through sum_of, which lines the digits up
 * by place, and come back as text through fixed_text. A text that is not wholly a number leaves
 * valid false, which the public functions turn into false or an empty string.
 */
#include "numbers/decimal_value.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// Collects the digits without the point, counts those before it, then trims zeros at both ends.
// For "012.50e1" the digits are 01250, before_point is 3, first is 1 and the exponent read is 1,
// giving 125 with exponent 3: 0.125 x 10^3 = 125.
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
            // The test comes before the multiplication, so the value stays below ten times the
            // bound, well within long long, however many exponent digits there are.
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

Decimal negated(Decimal value) {
    value.negative = !value.negative;
    return value;
}

// The exact sum, or nothing when it would span more places than `widest`:
// a double's exact value spans fewer than 1100.
std::optional<Decimal> sum_of(const Decimal& x, const Decimal& y) {
    if (x.digits.empty()) {
        return y;
    }
    if (y.digits.empty()) {
        return x;
    }
    constexpr long long widest = 5000;
    const auto lowest = [](const Decimal& d) { return d.exponent - static_cast<long long>(d.digits.size()); };
    const long long low = std::min(lowest(x), lowest(y));
    const long long high = std::max(x.exponent, y.exponent) + 1;  // one place for a carry
    // Checked before the vectors are made, so that far-apart exponents ask for no huge allocation:
    // 1e999999 plus 1 stops here.
    if (high - low > widest) {
        return std::nullopt;
    }
    // Digits by place, the units of 10^low first.
    const auto places = [&](const Decimal& d) {
        std::vector<int> at(static_cast<std::size_t>(high - low), 0);
        for (std::size_t i = 0; i < d.digits.size(); ++i) {
            at[static_cast<std::size_t>(d.exponent - 1 - static_cast<long long>(i) - low)] = d.digits[i] - '0';
        }
        return at;
    };
    std::vector<int> a = places(x);
    std::vector<int> b = places(y);
    Decimal sum;
    sum.negative = x.negative;
    if (x.negative != y.negative) {
        // The smaller magnitude is taken from the larger, whose sign the sum has.
        if (std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend())) {
            std::swap(a, b);
            sum.negative = y.negative;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            b[i] = -b[i];
        }
    }
    // Works from the lowest place up, with -1 as a borrow: 12 less 5 gives 2 - 5 = -3 in the
    // units, kept as 7 with a carry of -1, then 1 - 1 = 0. Nothing is carried out of the top,
    // because a sum has its spare place and a difference has the larger magnitude first.
    int carry = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int place = a[i] + b[i] + carry;
        carry = place >= 10 ? 1 : place < 0 ? -1 : 0;
        a[i] = place - 10 * carry;
    }
    std::string all;
    for (auto place = a.rbegin(); place != a.rend(); ++place) {
        all += static_cast<char>('0' + *place);
    }
    const std::size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) {
        return Decimal{};  // zero
    }
    sum.digits = all.substr(first, all.find_last_not_of('0') - first + 1);
    // Index 0 of the text is the place just below 10^high, so each leading zero dropped lowers the
    // exponent by one.
    sum.exponent = high - static_cast<long long>(first);
    return sum;
}

// Whether |x| <= |bound|.
bool magnitude_at_most(const Decimal& x, const Decimal& bound) {
    if (x.digits.empty() || bound.digits.empty()) {
        return x.digits.empty();
    }
    // Neither has trailing zeros, so digits of one exponent compare as text.
    return x.exponent < bound.exponent || (x.exponent == bound.exponent && x.digits <= bound.digits);
}

std::string fixed_text(const Decimal& value) {
    if (value.digits.empty()) {
        return "0";
    }
    std::string text = value.negative ? "-" : "";
    const auto size = static_cast<long long>(value.digits.size());
    // The exponent says how many digits stand before the point: 125 with exponent -1 is 0.0125,
    // with 2 it is 12.5 and with 5 it is 12500.
    if (value.exponent <= 0) {
        text += "0." + std::string(static_cast<std::size_t>(-value.exponent), '0') + value.digits;
    } else if (value.exponent >= size) {
        text += value.digits + std::string(static_cast<std::size_t>(value.exponent - size), '0');
    } else {
        const auto integer_digits = static_cast<std::size_t>(value.exponent);
        text += value.digits.substr(0, integer_digits) + "." + value.digits.substr(integer_digits);
    }
    return text;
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
    // 0.1 passes here, though the exact value of its double has many more digits; the second test
    // takes such an exact value typed out in full.
    if (same_decimal_value(typed, shortest_text(read))) {
        return true;
    }
    // A double's exact value has at most 767 significant digits.
    std::array<char, 800> exact{};
    // 770 decimals make 771 significant digits, enough for the exact value; decimal_of trims the
    // zeros after it. With sign, point and exponent the text still fits in 800 characters.
    const auto written =
        std::to_chars(exact.data(), exact.data() + exact.size(), read, std::chars_format::scientific, 770);
    return written.ec == std::errc() &&
           same_decimal_value(typed, std::string_view(exact.data(), written.ptr - exact.data()));
}

std::string decimal_sum(std::string_view a, std::string_view b) {
    const Decimal x = decimal_of(a);
    const Decimal y = decimal_of(b);
    if (!x.valid || !y.valid) {
        return "";
    }
    const std::optional<Decimal> sum = sum_of(x, y);
    return sum ? fixed_text(*sum) : "";
}

bool is_less_one_to_two_decimals(std::string_view typed, std::string_view written) {
    const Decimal x = decimal_of(typed);
    const Decimal y = decimal_of(written);
    if (!x.valid || !y.valid) {
        return false;
    }
    const std::optional<Decimal> less_one = sum_of(x, decimal_of("-1"));
    // The difference is exact, so both neighbours of a tie pass: for 1.125 typed, less one is
    // 0.125, and 0.12 and 0.13 are each off by exactly 0.005.
    const std::optional<Decimal> off = less_one ? sum_of(*less_one, negated(y)) : std::nullopt;
    return off && magnitude_at_most(*off, decimal_of("0.005"));
}

}  // namespace qelini
