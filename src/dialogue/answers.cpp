#include "dialogue/answers.hpp"

#include "dialogue/console.hpp"
#include "numbers/decimal_prefix.hpp"
#include "numbers/wrapping.hpp"
#include "settings/records.hpp"

namespace qelini {

std::string_view record_as_typed(DialogueState& state, std::string_view key) {
    read_word(state);
    write_as_typed(*state.settings, key, state.answer.text());
    return state.answer.text();
}

std::int32_t record_integer(DialogueState& state, std::string_view key) {
    read_word(state);
    const std::int32_t value = integer_prefix(state.answer.text());
    write_integer(*state.settings, key, value);
    return value;
}

void record_tenfold_integer(DialogueState& state, std::string_view key) {
    read_word(state);
    write_integer(*state.settings, key, wrapping_times_ten(integer_prefix(state.answer.text())));
}

double record_bonus(DialogueState& state, std::string_view key) {
    read_word(state);
    const double bonus = floating_prefix(state.answer.text()) - 1.0;
    write_real(*state.settings, key, bonus);
    return bonus;
}

}  // namespace qelini
