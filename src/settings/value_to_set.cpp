/*
 * Works backwards from a value wanted in the settings to the answer that would make the dialogue
 * write it, then checks that answer forwards. value_to_set brings the value into its written form,
 * asks answer_for for a candidate, and accepts it only once the test for the row's encoding
 * agrees. The first check that fails fills in the refusal and returns with the answer still empty,
 * so the order of the checks decides which reason the user reads.
 */
#include "settings/value_to_set.hpp"

#include <string>

#include "numbers/blank.hpp"
#include "numbers/decimal_prefix.hpp"
#include "numbers/decimal_value.hpp"
#include "settings/asked_for.hpp"
#include "settings/quoted.hpp"
#include "settings/record_answers.hpp"

namespace qelini {
namespace {

// "[-]digits[.d[d]]" written with exactly two decimals; empty when the text
// is not of that form.
std::string two_decimal_form(std::string_view text) {
    std::string written;
    if (!text.empty() && text.front() == '-') {
        written.push_back('-');
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    // Without a point, `point + 1` would wrap to 0 and take the whole text as decimals, hence the
    // separate case.
    const std::string_view decimals = point == std::string_view::npos ? "" : text.substr(point + 1);
    const auto all_digits = [](std::string_view digits) {
        for (const char c : digits) {
            if (!is_digit(c)) {
                return false;
            }
        }
        return true;
    };
    // A lone "-", ".5" and "1." all fail here, and so does "+1", as a plus sign is no digit. The
    // limit of two decimals also keeps the padding count below from wrapping.
    if (whole.empty() || !all_digits(whole) || !all_digits(decimals) || decimals.size() > 2 ||
        (point != std::string_view::npos && decimals.empty())) {
        return "";
    }
    // Zeros fill up the decimals: "0.6" becomes "0.60" and "-3" becomes "-3.00".
    written.append(whole).append(1, '.').append(decimals).append(2 - decimals.size(), '0');
    return written;
}

// The dialogue's own tests for a note on a converted answer (answers.cpp),
// for an answer that writes `value`.
bool written_without_note(Encoding encoding, std::string_view answer, std::string_view value) {
    switch (encoding) {
        case Encoding::integer: return is_whole_integer(answer) && integer_prefix_text(answer) == value;
        case Encoding::tenfold_integer: {
            const std::string read_as = integer_prefix_text(answer);
            // Tenfold is done on the text by appending a zero, so "4" gives "40"; "0" is kept
            // apart because it would give "00".
            return is_whole_integer(answer) && (read_as == "0" ? "0" : read_as + "0") == value;
        }
        case Encoding::bonus: return is_whole_real(answer) && is_less_one_to_two_decimals(answer, value);
        case Encoding::as_typed:
        case Encoding::preset_digit: return true;
    }
    return false;
}

std::string what_is_asked(const KeyRow& row) {
    switch (Encoding(row.encoding)) {
        case Encoding::preset_digit: return "0, 1 or 2 (Normal, Expert or Tournament Mode)";
        case Encoding::as_typed: {
            const std::string_view asked = asked_for_text(row.asked);
            return asked.empty() ? "one word" : std::string(asked);
        }
        case Encoding::integer: return "a whole number from -2147483648 to 2147483647";
        // The limits are the outermost multiples of ten that fit in 32 signed bits.
        case Encoding::tenfold_integer:
            return "a whole number of seconds, written ten times over (40 for 4 seconds), from -2147483640 to "
                   "2147483640";
        case Encoding::bonus: return "a number with at most two decimals (0.60), the answer minus 1";
    }
    return "";
}

}  // namespace

ValueToSet value_to_set(const KeyRow& row, std::string_view value) {
    ValueToSet set;
    const Encoding encoding = row.encoding;
    // A malformed bonus comes back empty and so meets the same refusal as an empty value.
    set.value = encoding == Encoding::bonus ? two_decimal_form(value) : std::string(value);
    // Quotes the value as it was given, so a bonus of 0.6 is not shown as 0.60.
    const std::string cannot = "cannot set " + std::string(row.name) + " to " + quoted(value, '\'') + ": ";
    const std::string asks = "its question asks for " + what_is_asked(row);
    if (set.value.empty()) {
        set.refusal = cannot + asks;
        return set;
    }
    const std::optional<std::string> answer = answer_for(encoding, set.value);
    if (!answer) {
        set.refusal = cannot + why_no_answer(encoding, set.value) +
                      (encoding == Encoding::as_typed ? "; " + asks : std::string());
        return set;
    }
    if (encoding == Encoding::as_typed && !is_what_is_asked(row.asked, *answer)) {
        set.refusal = cannot + asks + "; the dialogue (qelini) writes any other word, with a note";
        return set;
    }
    if (!written_without_note(encoding, *answer, set.value)) {
        // The answer found for a bonus is a double's shortest text, read as
        // typed: it is that number less 1 that may come out as another.
        set.refusal = cannot + asks + "; a run writes this value only for an answer it reads as another number" +
                      (encoding == Encoding::bonus ? ", or writes as another number than it less 1" : "");
        return set;
    }
    // The refusal is still empty here, which is what taken() tests.
    set.answer = *answer;
    return set;
}

}  // namespace qelini
