/*
 * Output goes straight to the console, and input is taken a character at a time: read_word fills
 * the state's one answer word, replacing the previous answer.
 */
#include "dialogue/conventions.hpp"

#include <cstdint>

#include "dialogue/input_limits.hpp"
#include "numbers/blank.hpp"

namespace qelini {

void clear_screen(Console& console) {
    static constexpr std::string_view lines = "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n";
    static_assert(lines.size() == 24);
    console.show(lines);
}

void clear_screen(DialogueState& state) { clear_screen(state.console); }

void show(Console& console, std::string_view text) { console.show(text); }

void show(DialogueState& state, std::string_view text) { state.console.show(text); }

void end_line(Console& console) { console.show("\n"); }

void end_line(DialogueState& state) { end_line(state.console); }

void read_word(DialogueState& state) {
    Console& console = state.console;
    state.answer.clear();
    state.answer.push(console.take_non_blank());
    // The word's first character is already taken, so this count is its position, from 1.
    const std::uint64_t start = console.taken();
    // The -1 is tested before the cast to char, where it would look like byte 0xFF.
    for (int c = console.peek(); c != -1 && !is_blank(static_cast<char>(c)); c = console.peek()) {
        // Tested before the push, so a word of exactly this length still passes.
        if (state.answer.typed_length() == AnswerWord::capacity + longest_skipped_rest) {
            throw answer_runs_on(start);
        }
        state.answer.push(static_cast<char>(c));
        console.take();
    }
}

char read_choice(DialogueState& state) { return state.console.take_non_blank(); }

}  // namespace qelini
