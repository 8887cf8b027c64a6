#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace qelini {

enum class LineEnd { line_feed, carriage_return_line_feed, none };

// One line of a settings file: the key, one space, the value, a line end,
// when it is as a run writes it. The views point into the text read.
struct SettingsLine {
    std::size_t number = 0;  // from 1
    std::string_view text;   // without its line end
    std::string_view key;    // up to the first blank, or the whole text
    std::string_view value;  // after the first blank; empty when there is none
    char after_key = '\0';   // the blank that follows the key; '\0' when nothing does
    LineEnd end = LineEnd::none;

    // The key is followed by one space, as a run writes it (not a tab or
    // nothing).
    bool separated() const { return after_key == ' '; }
};

// The lines of `text`, split at each line feed; a carriage return before it
// is part of the line end. It must outlive the lines.
std::vector<SettingsLine> split_lines(std::string_view text);

// The same one line at a time, for a look that keeps none of them: takes the
// next line, numbered `number`, off the front of `rest`; false at its end.
bool take_line(std::string_view& rest, std::size_t number, SettingsLine& line);

}  // namespace qelini
