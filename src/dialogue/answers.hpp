#pragma once

#include <string_view>

#include "dialogue/dialogue_state.hpp"
#include "settings/settings_keys.hpp"

namespace qelini {

// A question's answer: one word read from the console and written at once as
// the record of its key, in the encoding the keys table gives the key. When a
// converted answer is not wholly a number of its kind, or its value wraps
// around, a note on standard error says what was read and what is written;
// when a word written as typed is not what its question asks for (see
// asked_for.hpp), a note says so.

// What comes on the screen after an answer. When the screen is cleared, a
// note on the answer is held until the next read, below the new screen, so
// that the clearing does not scroll it away.
enum class NextScreen { follows, cleared };

// The key a question answered by one word writes, named by the question
// itself: a name the keys table does not hold, or the game mode's (a menu
// read as one character), does not compile.
class AnswerKey {
public:
    consteval AnswerKey(const char* name) : row_(&key_named(name)) {  // NOLINT: questions name their key
        if (row_->encoding == Encoding::preset_digit) {
            throw "the game mode is read as one character, not as a word";
        }
    }
    const KeyRow& row() const { return *row_; }

private:
    const KeyRow* row_;
};

// Reads the answer, writes it and notes it as the keys table says. Returns
// the word read (valid until the next read).
std::string_view record_answer(DialogueState& state, AnswerKey key, NextScreen next = NextScreen::follows);

// After a single-character answer `taken` to `question`: when more
// characters of the same word follow, tells the admin that only the first
// counted and that the rest answers `next_question` (below its screen when
// `next` is cleared).
void note_single_character(DialogueState& state, std::string_view question, char taken, std::string_view next_question,
                           NextScreen next);

}  // namespace qelini
