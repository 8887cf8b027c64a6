#include "settings/complete_settings.hpp"

#include <algorithm>
#include <bitset>

#include "numbers/blank.hpp"
#include "settings/settings_keys.hpp"
#include "settings/settings_lines.hpp"

namespace qelini {
namespace {

constexpr bool all_later_keys() {
    for (const std::string_view key : keys_of_complete_settings) {
        const std::size_t i = index_of_key(key);
        if (i == keys_table.size() || keys_table[i].part != RunPart::later_question) {
            return false;
        }
    }
    return true;
}
static_assert(all_later_keys(), "a complete file holds later keys a run writes");

// A whole record: the key, a space or a tab, a value that is more than
// blanks (blanks alone set nothing), and a line end (a line that a failed
// write cut has none).
bool whole_record(const SettingsLine& line) {
    if (line.after_key != ' ' && line.after_key != '\t') {
        return false;
    }
    const bool value = std::any_of(line.value.begin(), line.value.end(), [](char c) { return !is_blank(c); });
    return value && line.end != LineEnd::none;
}

}  // namespace

// Line by line, keeping none: a file of a million short lines costs no
// memory of its own.
std::vector<std::string_view> missing_keys(std::string_view text) {
    std::bitset<keys_of_complete_settings.size()> seen;
    SettingsLine line;
    for (std::size_t number = 1; take_line(text, number, line); ++number) {
        if (!whole_record(line)) {
            continue;
        }
        for (std::size_t i = 0; i < keys_of_complete_settings.size(); ++i) {
            if (line.key == keys_of_complete_settings[i]) {
                seen.set(i);
            }
        }
    }
    std::vector<std::string_view> missing;
    for (std::size_t i = 0; i < keys_of_complete_settings.size(); ++i) {
        if (!seen.test(i)) {
            missing.push_back(keys_of_complete_settings[i]);
        }
    }
    return missing;
}

std::string missing_key_reason(std::string_view text, std::string_view key) {
    const std::string name(key);
    std::string reason = "no " + name;
    SettingsLine line;
    for (std::size_t number = 1; take_line(text, number, line); ++number) {
        if (line.key != key) {
            continue;
        }
        if (std::all_of(line.value.begin(), line.value.end(), [](char c) { return is_blank(c); })) {
            reason = name + " has no value";
        } else if (line.after_key != ' ' && line.after_key != '\t') {
            reason = "no space or tab after " + name;
        } else if (line.end == LineEnd::none) {
            reason = name + "'s line has no line end";
        }
    }
    return reason;
}

bool is_complete(std::string_view text) { return missing_keys(text).empty(); }

}  // namespace qelini
