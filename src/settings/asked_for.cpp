/*
 * Tests a word against the kind of answer wanted, and gives the text that names that kind.
 */
#include "settings/asked_for.hpp"

#include "numbers/blank.hpp"

namespace qelini {
namespace {

// Takes an optional sign, then digits with at most one point: "-.5" and "5." pass, while "1e5",
// "." and the empty word do not.
bool reads_as_number(std::string_view word) {
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
        word.remove_prefix(1);
    }
    bool digits = false;
    bool point = false;
    for (const char c : word) {
        if (is_digit(c)) {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

}  // namespace

bool is_what_is_asked(AskedFor asked, std::string_view word) {
    switch (asked) {
        case AskedFor::one_or_zero: return word == "1" || word == "0";
        case AskedFor::number: return reads_as_number(word);
        case AskedFor::any_word: break;
    }
    // Reached for any_word, which accepts even an empty word.
    return true;
}

std::string_view asked_for_text(AskedFor asked) {
    switch (asked) {
        case AskedFor::one_or_zero: return "1 or 0";
        case AskedFor::number: return "a number";
        case AskedFor::any_word: break;
    }
    return "";
}

}  // namespace qelini
