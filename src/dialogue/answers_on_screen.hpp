#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dialogue/console.hpp"

namespace qelini {

// The answers --answers prints, as a terminal is shown them: a line that
// holds a byte outside printable ASCII (a control byte, the escape sequence
// a value may carry) is shown between double quotes and escaped, as --show
// shows a line, so that the terminal acts on none of its bytes, and so is a
// line that begins with a double quote, so that it is not taken for one
// escaped; every other line as it is.
struct ScreenAnswers {
    std::string text;
    std::size_t escaped = 0;  // the lines shown escaped
    bool quote_led = false;   // a printable one among them begins with a double quote
};
ScreenAnswers answers_for_terminal(std::string_view answers);

// Prints `answers`, one per line: exactly into a file or a pipe, and as
// answers_for_terminal shows them on a terminal, where standard error then
// says that the screen cannot be fed back to a run. Returns whether they
// were written, as show_output does.
bool print_answers(Console& console, std::string_view answers);

}  // namespace qelini
