/*
 * Prints a list of answers, either byte for byte or in a form fit for a terminal. The console's
 * own flag picks the path, and both go out through show_output. On the terminal path the counts
 * gathered while escaping decide whether a note follows and how it is worded.
 */
#include "dialogue/answers_on_screen.hpp"

#include <algorithm>

#include "dialogue/exit_status.hpp"
#include "dialogue/mode_output.hpp"
#include "settings/quoted.hpp"

namespace qelini {
namespace {

// Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
// unsigned they fail the second.
bool printable(char c) { return c >= ' ' && c < 0x7f; }

}  // namespace

ScreenAnswers answers_for_terminal(std::string_view answers) {
    ScreenAnswers shown;
    while (!answers.empty()) {
        // A last line without a line break makes find return npos, which min turns into the length
        // left.
        const std::size_t end = std::min(answers.find('\n'), answers.size());
        const std::string_view line = answers.substr(0, end);
        // A line that begins with a double quote is quoted too: every line
        // on the screen that begins with one is then an escaped line.
        const bool quote_led = !line.empty() && line.front() == '"';
        const bool all_printable = std::all_of(line.begin(), line.end(), printable);
        if (!quote_led && all_printable) {
            shown.text.append(line);
        } else {
            shown.text += quoted(line, '"');
            ++shown.escaped;
            // Set only when the leading quote is the sole cause of escaping, since the note names
            // that cause separately.
            shown.quote_led = shown.quote_led || (quote_led && all_printable);
        }
        shown.text += '\n';
        // For a final "a" without a line break, end + 1 is 2 but one byte is left, so the cut is
        // held to 1.
        answers.remove_prefix(std::min(end + 1, answers.size()));
    }
    return shown;
}

bool print_answers(Console& console, std::string_view answers) {
    if (!console.output_is_terminal()) {
        return show_output(console, answers, "answers");
    }
    const ScreenAnswers shown = answers_for_terminal(answers);
    const bool written = show_output(console, shown.text, "answers");
    if (written && shown.escaped > 0) {
        const bool one = shown.escaped == 1;
        console.say(std::to_string(shown.escaped) + (one ? " answer holds" : " answers hold") +
                    " bytes that are not printable ASCII" +
                    (!shown.quote_led ? ""
                     : one            ? " or begins with a double quote"
                                      : " or begin with a double quote") +
                    ", shown quoted and escaped as --show shows them, so this screen cannot be fed back to a run; "
                    "into a file or a pipe, --answers writes them exactly");
    }
    return written;
}

}  // namespace qelini
