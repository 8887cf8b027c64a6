#include "dialogue/console.hpp"

#include <streambuf>
#include <string>

#include "numbers/blank.hpp"

namespace qelini {
namespace {

using traits = std::char_traits<char>;

// Flushes the console, then takes the first character that is not
// whitespace, or throws InputEnded.
char first_non_blank(DialogueState& state) {
    state.output.flush();
    std::streambuf* input = state.input.rdbuf();
    if (input == nullptr) {
        throw InputEnded{};
    }
    for (int c = input->sbumpc(); c != traits::eof(); c = input->sbumpc()) {
        const char character = traits::to_char_type(c);
        if (!is_blank(character)) {
            return character;
        }
    }
    throw InputEnded{};
}

}  // namespace

void clear_screen(DialogueState& state) {
    static constexpr std::string_view lines = "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n";
    static_assert(lines.size() == 24);
    show(state, lines);
}

void show(DialogueState& state, std::string_view text) {
    state.output.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void end_line(DialogueState& state) {
    state.output.put('\n');
    state.output.flush();
}

void read_word(DialogueState& state) {
    state.answer.clear();
    state.answer.push(first_non_blank(state));
    std::streambuf* input = state.input.rdbuf();
    for (int c = input->sgetc(); c != traits::eof(); c = input->snextc()) {
        const char character = traits::to_char_type(c);
        if (is_blank(character)) {
            break;
        }
        state.answer.push(character);
    }
}

char read_choice(DialogueState& state) { return first_non_blank(state); }

}  // namespace qelini
