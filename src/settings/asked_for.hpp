#pragma once

#include <string_view>

namespace qelini {

// What a question whose answer is written as typed asks for. The word is
// written unchanged whatever it is; an answer that is not what was asked for
// is told, since the add-on may read it otherwise than the admin meant.
enum class AskedFor {
    any_word,     // nothing is said about the answer's form
    one_or_zero,  // "Press 1 to use this feature, 0 to disable it"
    number,       // a number of milliseconds or seconds
};

// Whether `word` is what `asked` asks for. A number is an optional sign, then
// digits with at most one decimal point among them ("60", "-5", "0.5", ".5");
// "1OOO", "6o", "4s" and "1,5" are not.
bool is_what_is_asked(AskedFor asked, std::string_view word);

// The end of a note's sentence: "1 or 0", "a number"; empty for any_word.
std::string_view asked_for_text(AskedFor asked);

}  // namespace qelini
