/*
 * Cuts text into lines, and each line at its first blank into key and value; split_lines repeats
 * take_line, which shortens the view it is given, until nothing is left.
 */
#include "settings/settings_lines.hpp"

#include "numbers/blank.hpp"

namespace qelini {

bool take_line(std::string_view& rest, std::size_t number, SettingsLine& line) {
    if (rest.empty()) {
        return false;
    }
    line = SettingsLine{};
    line.number = number;
    // Without a feed, npos as the count makes substr take all of the rest, and end stays none from
    // the reset above.
    const std::size_t feed = rest.find('\n');
    line.text = rest.substr(0, feed);
    if (feed == std::string_view::npos) {
        rest = {};
    } else {
        rest.remove_prefix(feed + 1);
        line.end = LineEnd::line_feed;
        if (!line.text.empty() && line.text.back() == '\r') {
            line.text.remove_suffix(1);
            line.end = LineEnd::carriage_return_line_feed;
        }
    }
    std::size_t blank = 0;
    while (blank < line.text.size() && !is_blank(line.text[blank])) {
        ++blank;
    }
    line.key = line.text.substr(0, blank);
    if (blank < line.text.size()) {
        // Drops one blank only; further ones stay at the front of the value.
        line.value = line.text.substr(blank + 1);
        line.after_key = line.text[blank];
    }
    return true;
}

std::vector<SettingsLine> split_lines(std::string_view text) {
    std::vector<SettingsLine> lines;
    for (SettingsLine line; take_line(text, lines.size() + 1, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace qelini
