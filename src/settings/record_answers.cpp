#include "settings/record_answers.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "numbers/blank.hpp"
#include "numbers/decimal_prefix.hpp"
#include "numbers/shortest_text.hpp"

namespace qelini {
namespace {

bool writes(Encoding encoding, std::string_view word, std::string_view value) {
    return is_answer_word(word) && encoded_value(encoding, word) == value;
}

std::optional<std::string> first_that_writes(Encoding encoding, const std::vector<std::string>& candidates,
                                             std::string_view value) {
    for (const std::string& candidate : candidates) {
        if (writes(encoding, candidate, value)) {
            return candidate;
        }
    }
    return std::nullopt;
}

// The form of a two-decimal record value: digits, a point, two digits, after
// an optional '-'; or what an infinite value is written as. Anything else is
// never written, and is not searched for.
bool has_two_decimal_form(std::string_view value) {
    if (value == "inf" || value == "-inf") {
        return true;
    }
    if (!value.empty() && value.front() == '-') {
        value.remove_prefix(1);
    }
    if (value.size() < 4 || value[value.size() - 3] != '.') {
        return false;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (i != value.size() - 3 && !is_digit(value[i])) {
            return false;
        }
    }
    return true;
}

// A decimal number as significant digits and the power of ten of the first:
// "182" and 0 for 1.82. No trailing zeros; no digits for zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// The shortest digits that read back as `value`, a finite double.
Decimal decimal_of(double value) {
    std::array<char, 32> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific);
    const std::string_view form(text.data(), static_cast<std::size_t>(written.ptr - text.data()));
    Decimal decimal;
    decimal.negative = form.front() == '-';
    const std::size_t e = form.find('e');
    for (const char c : form.substr(0, e)) {
        if (is_digit(c)) {
            decimal.digits += c;
        }
    }
    decimal.exponent = integer_prefix(form.substr(e + 1));
    while (!decimal.digits.empty() && decimal.digits.back() == '0') {
        decimal.digits.pop_back();
    }
    return decimal;
}

// `decimal` cut to its first `kept` digits, its magnitude raised by one unit
// of the last kept digit when `raised`.
Decimal rounded(Decimal decimal, std::size_t kept, bool raised) {
    decimal.digits.resize(kept, '0');
    if (raised) {
        std::size_t i = kept;
        while (i > 0 && decimal.digits[i - 1] == '9') {
            decimal.digits[--i] = '0';
        }
        if (i == 0) {
            decimal.digits.insert(decimal.digits.begin(), '1');
            decimal.digits.pop_back();
            ++decimal.exponent;
        } else {
            ++decimal.digits[i - 1];
        }
    }
    while (!decimal.digits.empty() && decimal.digits.back() == '0') {
        decimal.digits.pop_back();
    }
    return decimal;
}

// As a person types it: in fixed notation, or with an exponent where the
// fixed form would be longer than an answer can be.
std::string typed_form(const Decimal& decimal) {
    if (decimal.digits.empty()) {
        return "0";
    }
    const auto count = static_cast<int>(decimal.digits.size());
    std::string fixed = decimal.negative ? "-" : "";
    if (decimal.exponent < 0) {
        fixed.append("0.").append(static_cast<std::size_t>(-decimal.exponent - 1), '0').append(decimal.digits);
    } else if (decimal.exponent + 1 >= count) {
        fixed.append(decimal.digits).append(static_cast<std::size_t>(decimal.exponent + 1 - count), '0');
    } else {
        const auto point = static_cast<std::size_t>(decimal.exponent + 1);
        fixed.append(decimal.digits, 0, point).append(1, '.').append(decimal.digits, point);
    }
    if (fixed.size() <= longest_answer) {
        return fixed;
    }
    std::string exponent_form = decimal.negative ? "-" : "";
    exponent_form.append(decimal.digits, 0, 1);
    if (count > 1) {
        exponent_form.append(1, '.').append(decimal.digits, 1);
    }
    return exponent_form.append(1, 'e').append(std::to_string(decimal.exponent));
}

// The doubles next to `centre`, nearest first: centre, one below, one above,
// two below, ...
std::vector<double> neighbours(double centre, int reach) {
    std::vector<double> near = {centre};
    double below = centre;
    double above = centre;
    for (int step = 0; step < reach; ++step) {
        below = std::nextafter(below, -INFINITY);
        above = std::nextafter(above, INFINITY);
        near.push_back(below);
        near.push_back(above);
    }
    return near;
}

// One answer that writes the bonus `value`, the nearest of those found to
// `target`. It is looked for around the value read back plus 1: the bonus
// may sit a few steps of double precision from the value's nearest double
// (large values, where the subtraction rounds), and the answer a few steps
// from bonus + 1 ("-0.00" is written for answers just below 1).
std::optional<double> some_bonus_answer(std::string_view value, double target) {
    constexpr int reach = 4;
    std::optional<double> nearest;
    for (const double bonus : neighbours(floating_prefix(value), reach)) {
        for (const double answer : neighbours(bonus + 1.0, reach)) {
            const bool nearer = !nearest || std::fabs(answer - target) < std::fabs(*nearest - target);
            if (std::isfinite(answer) && nearer && writes(Encoding::bonus, shortest_text(answer), value)) {
                nearest = answer;
            }
        }
    }
    return nearest;
}

// A bonus is written as (answer - 1) with two decimals, so many answers write
// the same value: the ones that do form one range. The answer given is the
// one of that range with the fewest significant digits, the nearest to the
// value plus 1 among those. Both numbers of a given count of digits next to
// any answer in the range, one on each side, are in the range when any
// number of that count is, so these two are all that need checking. Beyond
// the finite range, an answer that overflows reads as infinite.
std::optional<std::string> bonus_answer(std::string_view value) {
    if (!has_two_decimal_form(value)) {
        return std::nullopt;
    }
    if (value == "inf" || value == "-inf") {
        return first_that_writes(Encoding::bonus, {"1e999", "-1e999"}, value);
    }
    if (writes(Encoding::bonus, "0", value)) {
        return "0";
    }
    const double target = floating_prefix(value) + 1.0;
    const std::optional<double> found = some_bonus_answer(value, target);
    if (!found) {
        return std::nullopt;
    }
    const Decimal centre = decimal_of(*found);
    for (std::size_t kept = 1; kept <= centre.digits.size(); ++kept) {
        std::optional<std::string> best;
        double best_distance = INFINITY;
        for (const bool raised : {false, true}) {
            const std::string candidate = typed_form(rounded(centre, kept, raised));
            const double distance = std::fabs(floating_prefix(candidate) - target);
            if (writes(Encoding::bonus, candidate, value) && distance < best_distance) {
                best = candidate;
                best_distance = distance;
            }
        }
        if (best) {
            return best;
        }
    }
    return shortest_text(*found);
}

// The timeout is written as 10 * n modulo 2^32. An even value has two such n
// modulo 2^32, one of each sign as signed 32-bit numbers: n = (value / 2) /
// 5 modulo 2^31, and that plus 2^31. The one nearer to zero is the answer an
// admin would have typed; both are checked by writing them.
std::optional<std::string> tenfold_answer(std::string_view value) {
    if (!is_whole_integer(value)) {
        return std::nullopt;
    }
    const auto wrapped = static_cast<std::uint32_t>(integer_prefix(value));
    if (wrapped % 2 != 0) {
        return std::nullopt;
    }
    constexpr std::uint32_t inverse_of_five = 0xCCCCCCCDU;  // 5 * this = 1 modulo 2^32
    const std::uint32_t low = ((wrapped / 2) * inverse_of_five) & 0x7FFFFFFFU;
    const auto first = static_cast<std::int32_t>(low);
    const auto second = static_cast<std::int32_t>(low | 0x80000000U);
    const bool first_nearer = static_cast<std::int64_t>(first) <= -static_cast<std::int64_t>(second);
    const std::int32_t nearer = first_nearer ? first : second;
    const std::int32_t farther = first_nearer ? second : first;
    return first_that_writes(Encoding::tenfold_integer, {std::to_string(nearer), std::to_string(farther)}, value);
}

}  // namespace

bool is_answer_word(std::string_view word) {
    if (word.empty() || word.size() > longest_answer) {
        return false;
    }
    for (const char c : word) {
        // A NUL byte ends the dialogue: no answer holds one.
        if (is_blank(c) || c == '\0') {
            return false;
        }
    }
    return true;
}

std::optional<std::string> answer_for(Encoding encoding, std::string_view value) {
    switch (encoding) {
        case Encoding::preset_digit: return first_that_writes(encoding, {"0", "1", "2"}, value);
        case Encoding::as_typed:
        case Encoding::integer: return first_that_writes(encoding, {std::string(value)}, value);
        case Encoding::tenfold_integer: return tenfold_answer(value);
        case Encoding::bonus: return bonus_answer(value);
    }
    return std::nullopt;
}

std::string why_no_answer(Encoding encoding, std::string_view value) {
    switch (encoding) {
        case Encoding::preset_digit: return "it names no preset: a run writes 0, 1 or 2";
        case Encoding::as_typed:
            if (value.empty()) {
                return "the value is empty: every answer is a word";
            }
            if (value.size() > longest_answer) {
                return "the value is " + std::to_string(value.size()) + " bytes long: a run keeps at most " +
                       std::to_string(longest_answer) + " bytes of an answer";
            }
            if (value.find('\0') != std::string_view::npos) {
                return "the value holds a NUL byte: no answer does";
            }
            return "the value has a space, a tab or another blank in it: every answer is one word";
        case Encoding::integer:
            return "a run writes a whole number here, from -2147483648 to 2147483647, with no '+' and no leading "
                   "zeros";
        case Encoding::tenfold_integer:
            if (is_whole_integer(value) && integer_prefix_text(value) == value &&
                static_cast<std::uint32_t>(integer_prefix(value)) % 2 != 0) {
                return "the value is an odd number, so not a multiple of ten: a run writes ten times a whole number of "
                       "seconds here";
            }
            return "a run writes ten times a whole number of seconds here, from -2147483648 to 2147483647, with "
                   "no '+' and no leading zeros";
        case Encoding::bonus:
            return "a run writes the answer minus 1 here, with exactly two decimals (0.25 for the answer 1.25), and no "
                   "answer gives this value";
    }
    return "";
}

}  // namespace qelini
