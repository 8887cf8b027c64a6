#include "dialogue/answers.hpp"

#include <charconv>
#include <string>

#include "dialogue/asked_for.hpp"
#include "dialogue/conventions.hpp"
#include "numbers/decimal_prefix.hpp"
#include "numbers/two_decimals.hpp"
#include "numbers/wrapping.hpp"
#include "settings/quoted.hpp"
#include "settings/records.hpp"

namespace qelini {
namespace {

// A note on the answer just read, written below it or below the next screen.
void tell(DialogueState& state, NextScreen next, const std::string& note) {
    if (next == NextScreen::cleared) {
        state.console.say_before_next_read(note);
    } else {
        state.console.say(note);
    }
}

// Reads the answer to the question `key`. A word cut to the answer word's
// capacity is written cut to it, and the admin is told.
void read_answer(DialogueState& state, std::string_view key, NextScreen next = NextScreen::follows) {
    read_word(state);
    if (state.answer.was_cut()) {
        tell(state, next,
             "the answer to " + std::string(key) + " was " + std::to_string(state.answer.typed_length()) +
                 " bytes long; only its first " + std::to_string(AnswerWord::capacity) + " are written");
    }
}

// An answer that is converted is written as its encoding says, but the admin
// is told when that is not the number typed.
void note_conversion(DialogueState& state, std::string_view key, std::string_view read_as, std::string_view written,
                     NextScreen next = NextScreen::follows) {
    tell(state, next,
         "the answer to " + std::string(key) + ", " + quoted(state.answer.text(), '"') + ", is read as " +
             std::string(read_as) + "; " + std::string(written) + " is written");
}

// The shortest decimal text that reads back as `value`, in fixed or in
// exponent notation, whichever is shorter (100, 1.25, 1e+300).
std::string shortest_text(double value) {
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

}  // namespace

std::string_view record_as_typed(DialogueState& state, std::string_view key) {
    read_answer(state, key);
    write_as_typed(state.settings, key, state.answer.text());
    const AskedFor asked = asked_for(key);
    if (!is_what_is_asked(asked, state.answer.text())) {
        state.console.say("the answer to " + std::string(key) + ", " + quoted(state.answer.text(), '"') +
                          ", is written as typed; the question asks for " + std::string(asked_for_text(asked)));
    }
    return state.answer.text();
}

std::int32_t record_integer(DialogueState& state, std::string_view key) {
    read_answer(state, key);
    const std::string_view word = state.answer.text();
    const std::int32_t value = integer_prefix(word);
    write_integer(state.settings, key, value);
    const std::string read_as = integer_prefix_text(word);
    const std::string written = std::to_string(value);
    if (!is_whole_integer(word) || read_as != written) {
        note_conversion(state, key, read_as, written);
    }
    return value;
}

void record_tenfold_integer(DialogueState& state, std::string_view key) {
    read_answer(state, key);
    const std::string_view word = state.answer.text();
    const std::int32_t value = wrapping_times_ten(integer_prefix(word));
    write_integer(state.settings, key, value);
    const std::string read_as = integer_prefix_text(word);
    const std::string written = std::to_string(value);
    // Without a wrap, the written value is the read one with a 0 appended.
    if (!is_whole_integer(word) || (read_as == "0" ? "0" : read_as + "0") != written) {
        note_conversion(state, key, read_as, written);
    }
}

double record_bonus(DialogueState& state, std::string_view key, NextScreen next) {
    read_answer(state, key, next);
    const std::string_view word = state.answer.text();
    const double read = floating_prefix(word);
    const double bonus = read - 1.0;
    write_real(state.settings, key, bonus);
    if (!is_whole_real(word)) {
        note_conversion(state, key, shortest_text(read), two_decimals(bonus), next);
    }
    return bonus;
}

void note_single_character(DialogueState& state, std::string_view question, char taken, std::string_view next_question,
                           NextScreen next) {
    const std::string_view rest = state.console.look_ahead_word(AnswerWord::capacity);
    if (rest.empty()) {
        return;
    }
    std::string word(1, taken);
    word.append(rest);
    const std::string character = quoted(word.substr(0, 1), '"');
    tell(state, next,
         "the answer to " + std::string(question) + ", " + quoted(word, '"') + ", is read as " +
             character.substr(1, character.size() - 2) + "; the rest, " + quoted(rest, '"') +
             ", answers the next question (" + std::string(next_question) + ")");
}

}  // namespace qelini
