#pragma once

#include "dialogue/answers.hpp"
#include "dialogue/console.hpp"
#include "dialogue/dialogue_state.hpp"

namespace qelini {

// Slips in how the answers were fed to the dialogue, each said in one plain
// sentence besides the notes on the answers they make: the notes quote
// bytes, and an admin needs the cause.

// After the game-mode menu's answer `taken`, the first character of the
// input that is not a blank: answers that begin with a UTF-8 byte-order
// mark, or with the byte-order mark of UTF-16 text, and a first word that is
// a key a run writes (a settings file given as answers).
void note_slips_at_first_answer(DialogueState& state, char taken, NextScreen next);

// When a NUL byte among the first four bytes of the input ended it, and a
// byte that is no NUL is among them too: answers saved as UTF-16 text, which
// holds a NUL in every ASCII character.
void note_slip_at_nul(DialogueState& state, const InputEnded& ended);

}  // namespace qelini
