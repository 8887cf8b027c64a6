#include "dialogue/input_slips.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/quoted.hpp"
#include "settings/settings_keys.hpp"

namespace qelini {
namespace {

constexpr std::string_view utf8_byte_order_mark = "\xef\xbb\xbf";
// A NUL byte this early is the high or low half of an ASCII character.
constexpr std::uint64_t utf16_nul_reach = 4;

// Below the answer just read, or below the next screen when it is cleared.
void tell(DialogueState& state, NextScreen next, std::string_view sentence) {
    if (next == NextScreen::cleared) {
        state.console.say_before_next_read(sentence);
    } else {
        state.console.say(sentence);
    }
}

void tell_utf16(DialogueState& state, NextScreen next) {
    if (!state.told_utf16) {
        state.told_utf16 = true;
        tell(state, next,
             "the answers look like UTF-16 text, two bytes to a character; save them as plain text (ASCII or "
             "UTF-8) instead");
    }
}

}  // namespace

void note_slips_at_first_answer(DialogueState& state, char taken, NextScreen next) {
    std::string word(1, taken);
    word.append(state.console.look_ahead_word(AnswerWord::capacity));
    const bool at_first_byte = state.console.taken() == 1;
    std::string_view first = word;
    if (at_first_byte && first.starts_with(utf8_byte_order_mark)) {
        tell(state, next,
             "the answers begin with a UTF-8 byte-order mark, which some editors put at the start of a file; save "
             "them without it (as plain text, or UTF-8 without BOM)");
        first.remove_prefix(utf8_byte_order_mark.size());
    } else if (at_first_byte && (first.starts_with("\xff\xfe") || first.starts_with("\xfe\xff"))) {
        tell_utf16(state, next);
    }
    if (find_key(first) != nullptr) {
        tell(state, next,
             "the first answer, " + quoted(first, '"') +
                 ", is a key a run writes, so this looks like a settings file rather than answers: qelini --answers "
                 "FILE "
                 "prints the answers that write it");
    }
}

void note_slip_at_nul(DialogueState& state, const InputEnded& ended) {
    if (ended.nul_at == 0 || ended.nul_at > utf16_nul_reach) {
        return;
    }
    // Text has a byte that is no NUL among them (before the NUL, as the
    // first NUL ends the input, or after it); zeros alone are no text.
    bool text_byte = ended.nul_at > 1;
    if (!text_byte) {
        const std::string from_nul = state.console.unread(utf16_nul_reach).bytes;
        text_byte = from_nul.find_first_not_of('\0') != std::string::npos;
    }
    if (text_byte) {
        tell_utf16(state, NextScreen::follows);
    }
}

}  // namespace qelini
