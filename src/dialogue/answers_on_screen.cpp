#include "dialogue/answers_on_screen.hpp"

#include <algorithm>

#include "dialogue/exit_status.hpp"
#include "dialogue/mode_output.hpp"
#include "settings/quoted.hpp"

namespace qelini {
namespace {

bool printable(char c) { return c >= ' ' && c < 0x7f; }

}  // namespace

ScreenAnswers answers_for_terminal(std::string_view answers) {
    ScreenAnswers shown;
    while (!answers.empty()) {
        const std::size_t end = std::min(answers.find('\n'), answers.size());
        const std::string_view line = answers.substr(0, end);
        if (std::all_of(line.begin(), line.end(), printable)) {
            shown.text.append(line);
        } else {
            shown.text += quoted(line, '"');
            ++shown.escaped;
        }
        shown.text += '\n';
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
        console.say(std::to_string(shown.escaped) + (shown.escaped == 1 ? " answer holds" : " answers hold") +
                    " bytes that are not printable ASCII, shown quoted and escaped as --show shows them, so this "
                    "screen cannot be fed back to a run; into a file or a pipe, --answers writes them exactly");
    }
    return written;
}

}  // namespace qelini
