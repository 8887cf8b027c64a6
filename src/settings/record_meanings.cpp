/*
 * Puts a record into words for the admin. record_meaning finds the key's row in the keys table and
 * calls its meaning function, which builds its sentence from the helpers defined here. A value
 * written as typed that does not fit its question then gets a warning appended.
 */
#include "settings/record_meanings.hpp"

#include <cstdlib>

#include "numbers/decimal_value.hpp"
#include "settings/asked_for.hpp"
#include "settings/quoted.hpp"
#include "settings/record_answers.hpp"
#include "settings/settings_keys.hpp"

namespace qelini {

std::string shown_value(std::string_view value) {
    constexpr std::size_t longest_shown = 40;
    bool plain = !value.empty() && value.size() <= longest_shown;
    for (const char c : value) {
        // Bytes from 0x80 up fail here whether char is signed (they are negative) or unsigned
        // (they exceed 0x7e), so they end up quoted. A space does too.
        plain = plain && c > ' ' && c < 0x7f && c != '"' && c != '\\';
    }
    if (plain) {
        return std::string(value);
    }
    if (value.size() > longest_shown) {
        // The cut counts raw bytes before quoting, and the size given is that of the whole value.
        return quoted(value.substr(0, longest_shown), '"') + "... (" + std::to_string(value.size()) + " bytes)";
    }
    return quoted(value, '"');
}

std::string seconds_in_tenths(std::int32_t tenths) {
    const std::int64_t whole = tenths / 10;
    const std::int64_t tenth = std::llabs(tenths % 10);
    // Division truncates toward zero, so -5 gives a whole part of 0 and loses its sign, which is
    // put back here. -25 gives -2 and keeps it.
    std::string text = tenths < 0 && whole == 0 ? "-" : "";
    text += std::to_string(whole);
    if (tenth != 0) {
        text += '.';
        text += static_cast<char>('0' + tenth);
    }
    return text;
}

std::string seconds(const std::string& shown_value) {
    // Compares text, not numbers: "1.0" gets "seconds".
    return shown_value + (shown_value == "1" ? " second" : " seconds");
}

std::string flag(std::string_view value, std::string_view when_one, std::string_view when_zero) {
    if (value == "1") {
        return std::string(when_one);
    }
    if (value == "0") {
        return std::string(when_zero);
    }
    return std::string(when_one) + " when this is 1; " + std::string(when_zero) + " when it is 0";
}

std::string adjustment(std::string_view value, std::string_view sentence_start, std::string_view sentence_end) {
    const std::optional<std::string> answer = answer_for(Encoding::bonus, value);
    if (!answer) {
        return std::string(sentence_start) + " 1 plus this" + std::string(sentence_end);
    }
    // The value means 1 plus it. The answer that writes it is another number
    // for -0.00 (written for answers just below 1) and where the run's
    // subtraction or its digits round.
    const std::string one_plus = decimal_sum(value, "1");
    // With no sum to compare, the answer stands alone in the sentence. Otherwise the two are
    // compared as numbers, so a different spelling of the same number does not count as rounding.
    if (one_plus.empty() || same_decimal_value(one_plus, *answer)) {
        return std::string(sentence_start) + " " + *answer + std::string(sentence_end) + " (the answer " + *answer +
               ", less 1)";
    }
    return std::string(sentence_start) + " " + one_plus + std::string(sentence_end) + " (the answer " + *answer +
           ", less 1, as a run writes it)";
}

bool value_is_marked(std::string_view key, std::string_view value) {
    const KeyRow* row = find_key(key);
    // Converted answers and unknown keys are not marked.
    return row != nullptr && row->encoding == Encoding::as_typed && !is_what_is_asked(row->asked, value);
}

std::string record_meaning(std::string_view key, std::string_view value, FrozenClients frozen) {
    const KeyRow* row = find_key(key);
    if (row == nullptr) {
        return "a key a run never writes";
    }
    std::string meaning = row->meaning(value, frozen);
    if (value_is_marked(key, value)) {
        meaning += "; but the question asks for " + std::string(asked_for_text(row->asked)) +
                   ", and the add-on may read " + shown_value(value) + " otherwise than meant";
    }
    return meaning;
}

}  // namespace qelini
