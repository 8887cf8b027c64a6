/*
 * Checks text in two stages: it first splits every line into key and value, then walks the
 * collected keys with one index that only moves forward. The first violation ends the check with
 * its message. Values are tested only for being non-empty and free of blanks, so a wrong number
 * passes here.
 */
#include "record_rules.hpp"

#include <array>
#include <string_view>
#include <vector>

#include "numbers/blank.hpp"

namespace qelini::fuzzing {
namespace {

// The first key also marks the start of a block, so it must not appear among the later keys.
constexpr std::array<std::string_view, 4> pass_keys = {"pingmax", "pingmin", "laghelp_str", "laghelp_rst"};
constexpr std::array<std::string_view, 12> later_keys = {
    "lagpeak", "lagtimeout", "lagbare",   "qelsickremove", "lagpent",    "lagsick",
    "qelmanageobservers", "laginvisible", "lagverbose", "lagslag", "lagsuicide", "noqelhelp"};

}  // namespace

std::string check_records(const std::string& text, bool complete) {
    if (!text.empty() && text.back() != '\n') {
        return "the last line has no line end";
    }
    std::vector<std::string_view> keys;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // The check for a final line end guarantees that `end` was found; with npos, `end + 1`
        // would wrap to 0 and the loop would never finish.
        rest.remove_prefix(end + 1);
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos || space == 0 || space + 1 == line.size()) {
            return "a line is not key, space, value: " + std::string(line);
        }
        for (const char c : line.substr(space + 1)) {
            if (is_blank(c)) {
                return "a value holds whitespace: " + std::string(line);
            }
        }
        keys.push_back(line.substr(0, space));
    }

    std::size_t i = 0;
    if (i < keys.size() && keys[i] == "gamemode") {
        ++i;
    } else {
        while (i < keys.size() && keys[i] == pass_keys[0]) {
            for (const std::string_view key : pass_keys) {
                if (i == keys.size()) {
                    // An unfinished dialogue may stop anywhere: pingmax, pingmin alone leaves `i`
                    // at 2, the key count, and is allowed unless `complete`.
                    return complete ? "a complete dialogue ended inside a pass" : "";
                }
                if (keys[i] != key) {
                    return "a lag-adjustment block is out of order at " + std::string(keys[i]);
                }
                ++i;
            }
        }
    }
    for (const std::string_view key : later_keys) {
        if (i == keys.size()) {
            return complete ? "a complete dialogue lacks " + std::string(key) : "";
        }
        if (keys[i] != key) {
            return "expected " + std::string(key) + ", found " + std::string(keys[i]);
        }
        ++i;
    }
    return i == keys.size() ? "" : "lines after noqelhelp";
}

}  // namespace qelini::fuzzing
