#include "dialogue/answers.hpp"

#include <ostream>

#include "dialogue/console.hpp"
#include "numbers/decimal_prefix.hpp"
#include "numbers/wrapping.hpp"
#include "settings/records.hpp"

namespace qelini {
namespace {

// Reads the answer to the question `key`. A word cut to the answer word's
// capacity is written cut, as it always was, but not silently.
void read_answer(DialogueState& state, std::string_view key) {
    read_word(state);
    if (state.answer.was_cut()) {
        state.errors << "qelini: the answer to " << key << " was " << state.answer.typed_length()
                     << " characters long; only its first " << AnswerWord::capacity << " are written\n";
        state.errors.flush();
    }
}

}  // namespace

std::string_view record_as_typed(DialogueState& state, std::string_view key) {
    read_answer(state, key);
    write_as_typed(*state.settings, key, state.answer.text());
    return state.answer.text();
}

std::int32_t record_integer(DialogueState& state, std::string_view key) {
    read_answer(state, key);
    const std::int32_t value = integer_prefix(state.answer.text());
    write_integer(*state.settings, key, value);
    return value;
}

void record_tenfold_integer(DialogueState& state, std::string_view key) {
    read_answer(state, key);
    write_integer(*state.settings, key, wrapping_times_ten(integer_prefix(state.answer.text())));
}

double record_bonus(DialogueState& state, std::string_view key) {
    read_answer(state, key);
    const double bonus = floating_prefix(state.answer.text()) - 1.0;
    write_real(*state.settings, key, bonus);
    return bonus;
}

}  // namespace qelini
