#include "settings/settings_lines.hpp"

#include "numbers/blank.hpp"

namespace qelini {

std::vector<SettingsLine> split_lines(std::string_view text) {
    std::vector<SettingsLine> lines;
    while (!text.empty()) {
        SettingsLine line;
        line.number = lines.size() + 1;
        const std::size_t feed = text.find('\n');
        line.text = text.substr(0, feed);
        if (feed == std::string_view::npos) {
            text = {};
        } else {
            text.remove_prefix(feed + 1);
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
            line.value = line.text.substr(blank + 1);
            line.after_key = line.text[blank];
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace qelini
