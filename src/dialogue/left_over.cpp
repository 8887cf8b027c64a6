#include "dialogue/left_over.hpp"

#include <string>
#include <string_view>

#include "dialogue/dialogue_state.hpp"
#include "numbers/blank.hpp"
#include "settings/quoted.hpp"

namespace qelini {

void note_left_over_words(Console& console) {
    const Console::Unread rest = console.unread(left_over_looked_at);
    const std::string_view bytes = rest.bytes;
    std::size_t words = 0;
    std::string_view first;
    for (std::size_t at = 0; at < bytes.size();) {
        if (is_blank(bytes[at])) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        while (at < bytes.size() && !is_blank(bytes[at])) {
            ++at;
        }
        if (words++ == 0) {
            first = bytes.substr(start, at - start);
        }
    }
    if (words == 0) {
        return;
    }
    // Quoted as far as a question would have read it.
    const std::string shown = quoted(first.substr(0, AnswerWord::capacity), '"');
    if (rest.whole && words == 1) {
        console.say("1 word is left over after the last answer: " + shown + "; no question read it");
        return;
    }
    // A rest not seen to its end may hold more.
    console.say(std::string(rest.whole ? "" : "at least ") + std::to_string(words) +
                (words == 1 ? " word is" : " words are") + " left over after the last answer, the first " + shown +
                "; no question read them");
}

}  // namespace qelini
