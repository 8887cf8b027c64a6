#pragma once

#include <string_view>

#include "dialogue/dialogue_state.hpp"

namespace qelini {

// Console conventions shared by every screen and question. Output is only
// flushed at a line end and before a read, so a prompt is on the screen
// before the program waits.

// 24 line breaks; no terminal control sequences.
void clear_screen(DialogueState& state);

// Writes a text as it stands: no line break added, nothing flushed.
void show(DialogueState& state, std::string_view text);

// One line break, then a flush.
void end_line(DialogueState& state);

// Skips whitespace, then reads the characters up to the next whitespace or
// the end of input into the answer word; the whitespace that ends the word
// stays unread. Throws InputEnded when no word is left.
void read_word(DialogueState& state);

// Skips whitespace, then takes exactly one character. Throws InputEnded when
// none is left.
char read_choice(DialogueState& state);

}  // namespace qelini
