#pragma once

#include <string_view>

#include "dialogue/console.hpp"
#include "dialogue/dialogue_state.hpp"

namespace qelini {

// Console conventions shared by every screen and question.

// 24 line breaks; no terminal control sequences.
void clear_screen(Console& console);
void clear_screen(DialogueState& state);

// Writes a text as it stands: no line break added.
void show(Console& console, std::string_view text);
void show(DialogueState& state, std::string_view text);

// One line break. The text reaches the screen before the program waits for
// input, not line by line.
void end_line(Console& console);
void end_line(DialogueState& state);

// Skips whitespace, then reads the characters up to the next whitespace or
// the end of input into the answer word; the whitespace that ends the word
// stays unread. Throws InputEnded when no word is left, when a NUL byte is
// reached, or when the word goes on for more than longest_skipped_rest bytes
// beyond what the answer word keeps; the word is then not used.
void read_word(DialogueState& state);

// Skips whitespace, then takes exactly one character. Throws InputEnded when
// none is left, or when a NUL byte is reached.
char read_choice(DialogueState& state);

}  // namespace qelini
