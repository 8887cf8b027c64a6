#include "dialogue/answers.hpp"

#include <cstdint>
#include <string>

#include "dialogue/conventions.hpp"
#include "numbers/decimal_prefix.hpp"
#include "numbers/decimal_value.hpp"
#include "numbers/shortest_text.hpp"
#include "numbers/two_decimals.hpp"
#include "settings/asked_for.hpp"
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
std::string_view read_answer(DialogueState& state, std::string_view key, NextScreen next) {
    read_word(state);
    if (state.answer.was_cut()) {
        tell(state, next,
             "the answer to " + std::string(key) + " was " + std::to_string(state.answer.typed_length()) +
                 " bytes long; only its first " + std::to_string(AnswerWord::capacity) + " are written");
    }
    return state.answer.text();
}

// An answer that is converted is written as its encoding says, but the admin
// is told when that is not the number typed.
void note_conversion(DialogueState& state, std::string_view key, std::string_view read_as, std::string_view written,
                     NextScreen next) {
    tell(state, next,
         "the answer to " + std::string(key) + ", " + quoted(state.answer.text(), '"') + ", is read as " +
             std::string(read_as) + "; " + std::string(written) + " is written");
}

void write_as_typed_noted(DialogueState& state, const KeyRow& key, std::string_view word, NextScreen next) {
    write_as_typed(state.settings, key.name, word);
    const AskedFor asked = key.asked;
    if (!is_what_is_asked(asked, word)) {
        tell(state, next,
             "the answer to " + std::string(key.name) + ", " + quoted(word, '"') +
                 ", is written as typed; the question asks for " + std::string(asked_for_text(asked)));
    }
}

void write_integer_noted(DialogueState& state, std::string_view key, std::string_view word, NextScreen next) {
    const std::int32_t value = integer_prefix(word);
    write_integer(state.settings, key, value);
    const std::string read_as = integer_prefix_text(word);
    const std::string written = std::to_string(value);
    if (!is_whole_integer(word) || read_as != written) {
        note_conversion(state, key, read_as, written, next);
    }
}

void write_tenfold_integer_noted(DialogueState& state, std::string_view key, std::string_view word, NextScreen next) {
    const std::int32_t value = tenfold_integer_of(word);
    write_integer(state.settings, key, value);
    const std::string read_as = integer_prefix_text(word);
    const std::string written = std::to_string(value);
    // Without a wrap, the written value is the read one with a 0 appended.
    if (!is_whole_integer(word) || (read_as == "0" ? "0" : read_as + "0") != written) {
        note_conversion(state, key, read_as, written, next);
    }
}

void write_bonus_noted(DialogueState& state, std::string_view key, std::string_view word, NextScreen next) {
    const double bonus = bonus_of(word);
    write_real(state.settings, key, bonus);
    // A number too large for a double is written as an infinity, and one
    // with more digits than a double holds, or too small for one, as
    // another number: none is the number the admin typed. A large one is
    // read as typed, but the subtraction or the 17 digits written of it
    // may leave another number than that less 1; the note then names it as
    // typed, where the double's shortest text is another number.
    const double read = floating_prefix(word);
    const std::string written = two_decimals(bonus);
    const bool as_typed = is_whole_real(word) && read_as_typed(word, read);
    if (!as_typed || !is_less_one_to_two_decimals(word, written)) {
        const std::string shortest = shortest_text(read);
        const bool named_as_typed = as_typed && !same_decimal_value(word, shortest);
        note_conversion(state, key, named_as_typed ? decimal_sum(word, "0") : shortest, written, next);
    }
}

}  // namespace

std::string_view record_answer(DialogueState& state, AnswerKey key, NextScreen next) {
    const KeyRow& row = key.row();
    const std::string_view word = read_answer(state, row.name, next);
    switch (row.encoding) {
        case Encoding::as_typed: write_as_typed_noted(state, row, word, next); break;
        case Encoding::integer: write_integer_noted(state, row.name, word, next); break;
        case Encoding::tenfold_integer: write_tenfold_integer_noted(state, row.name, word, next); break;
        case Encoding::bonus: write_bonus_noted(state, row.name, word, next); break;
        case Encoding::preset_digit: break;  // no AnswerKey names it
    }
    return word;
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
             (next_question.empty() ? std::string(", is left over: no question follows")
                                    : ", answers the next question (" + std::string(next_question) + ")"));
}

}  // namespace qelini
