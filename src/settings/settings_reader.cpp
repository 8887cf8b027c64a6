#include "settings/settings_reader.hpp"

#include <bitset>

#include "settings/settings_keys.hpp"

namespace qelini {

bool is_complete(std::string_view text) {
    std::bitset<later_keys.size()> seen;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        for (std::size_t i = 0; i < later_keys.size(); ++i) {
            const std::string_view key = later_keys[i];
            if (line.size() > key.size() && line.substr(0, key.size()) == key &&
                (line[key.size()] == ' ' || line[key.size()] == '\t')) {
                seen.set(i);
            }
        }
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return seen.all();
}

}  // namespace qelini
