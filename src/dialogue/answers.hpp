#pragma once

#include <cstdint>
#include <string_view>

#include "dialogue/dialogue_state.hpp"

namespace qelini {

// A question's answer: one word read from the console and written at once as
// the record `key`, in the encoding the function names. When a converted
// answer is not wholly a number of its kind, or its value wraps around, a
// note on standard error says what was read and what is written.

// What comes on the screen after an answer. When the screen is cleared, a
// note on the answer is held until the next read, below the new screen, so
// that the clearing does not scroll it away.
enum class NextScreen { follows, cleared };

// The word as typed; returns it (valid until the next read). A word that is
// not what its question asks for (see asked_for.hpp) is written all the same,
// with a note.
std::string_view record_as_typed(DialogueState& state, std::string_view key);

// The word's integer value; returns it.
std::int32_t record_integer(DialogueState& state, std::string_view key);

// Ten times the word's integer value (the timeout in tenths of a second).
void record_tenfold_integer(DialogueState& state, std::string_view key);

// A maximum adjustment, recorded as its bonus: the word's floating-point
// value minus 1. Returns the bonus.
double record_bonus(DialogueState& state, std::string_view key, NextScreen next = NextScreen::follows);

// After a single-character answer `taken` to `question`: when more
// characters of the same word follow, tells the admin that only the first
// counted and that the rest answers `next_question` (below its screen when
// `next` is cleared).
void note_single_character(DialogueState& state, std::string_view question, char taken, std::string_view next_question,
                           NextScreen next);

}  // namespace qelini
