#include "dialogue/left_over.hpp"

#include <string>
#include <string_view>

#include "dialogue/dialogue_state.hpp"
#include "numbers/blank.hpp"
#include "settings/quoted.hpp"

namespace qelini {
namespace {

// The first word left over, as the note shows it: quoted as far as a
// question would read it, and said to be cut where it is not whole.
std::string shown_first_word(std::string_view word, bool end_seen) {
    if (word.size() > AnswerWord::capacity) {
        return quoted(word.substr(0, AnswerWord::capacity), '"') + " (cut to its first " +
               std::to_string(AnswerWord::capacity) + " bytes)";
    }
    const std::string shown = quoted(word, '"');
    return end_seen ? shown : shown + " (perhaps cut: the input after it was not read)";
}

}  // namespace

void note_left_over_words(Console& console) {
    // Words are counted in the bytes looked at; the first one is followed
    // past them as far as a question would read it, and one byte more to see
    // whether it ends there.
    const Console::Unread rest = console.unread(left_over_looked_at + AnswerWord::capacity + 1);
    const std::string_view seen = rest.bytes;
    const std::string_view counted = seen.substr(0, left_over_looked_at);
    const bool all_counted = rest.whole && seen.size() <= left_over_looked_at;
    std::size_t words = 0;
    std::size_t first = 0;
    for (std::size_t at = 0; at < counted.size();) {
        if (is_blank(counted[at])) {
            ++at;
            continue;
        }
        if (words++ == 0) {
            first = at;
        }
        while (at < counted.size() && !is_blank(counted[at])) {
            ++at;
        }
    }
    if (words == 0) {
        // Blanks as far as the count goes, and input after them: what that
        // holds was not looked at.
        if (seen.size() > left_over_looked_at) {
            console.say("at least " + std::to_string(left_over_looked_at >> 20) +
                        " MiB of blanks follow the last answer, and the input goes on after them; what comes next "
                        "was not looked at, and no question read it");
        }
        return;
    }
    std::size_t end = first;
    while (end < seen.size() && !is_blank(seen[end])) {
        ++end;
    }
    const std::string shown = shown_first_word(seen.substr(first, end - first), end < seen.size() || rest.whole);
    if (all_counted && words == 1) {
        console.say("1 word is left over after the last answer: " + shown + "; no question read it");
        return;
    }
    // A rest not seen to its end may hold more.
    console.say(std::string(all_counted ? "" : "at least ") + std::to_string(words) +
                (words == 1 ? " word is" : " words are") + " left over after the last answer, the first " + shown +
                "; no question read them");
}

}  // namespace qelini
