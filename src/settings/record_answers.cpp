#include "settings/record_answers.hpp"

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

// A bonus is written as (answer - 1) with two decimals. The answer is looked
// for around the value read back plus 1: the bonus may sit a few steps of
// double precision from the value's nearest double (large values, where the
// subtraction rounds), and the answer a few steps from bonus + 1 ("-0.00" is
// written for answers just below 1). Beyond the finite range, an answer that
// overflows reads as infinite.
std::optional<std::string> bonus_answer(std::string_view value) {
    if (!has_two_decimal_form(value)) {
        return std::nullopt;
    }
    constexpr int reach = 4;
    std::vector<std::string> candidates;
    for (const double bonus : neighbours(floating_prefix(value), reach)) {
        for (const double answer : neighbours(bonus + 1.0, reach)) {
            if (std::isfinite(answer)) {
                candidates.push_back(shortest_text(answer));
            }
        }
    }
    candidates.push_back("1e999");
    candidates.push_back("-1e999");
    return first_that_writes(Encoding::bonus, candidates, value);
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
                return "the value is odd: a run writes ten times a whole number of seconds here";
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
