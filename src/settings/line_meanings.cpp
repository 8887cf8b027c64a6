/*
 * Puts settings lines into words: frozen_clients_of scans the file first, since line_meaning needs
 * its result to word a record.
 */
#include "settings/line_meanings.hpp"

#include "numbers/decimal_prefix.hpp"
#include "settings/settings_keys.hpp"

namespace qelini {

FrozenClients frozen_clients_of(const SettingsReading& reading) {
    for (const SettingsLine& line : reading.lines) {
        const KeyRow* row = find_key(line.key);
        // A line with this key but no separator is passed over, so a later separated one can still
        // decide.
        if (row != nullptr && row->frozen_clients && line.separated()) {
            return integer_prefix(line.value) != 0 ? FrozenClients::removed : FrozenClients::invulnerable;
        }
    }
    return FrozenClients::unknown;
}

std::string line_meaning(const SettingsLine& line, FrozenClients frozen) {
    if (line.text.empty()) {
        return "an empty line";
    }
    if (!line.separated()) {
        return line.value.empty() && line.key.size() == line.text.size() ? "a key or word without a value"
                                                                         : "no space between the key and the value";
    }
    return record_meaning(line.key, line.value, frozen);
}

// Repeats line_meaning's two checks, so only a line that would reach record_meaning can be marked.
bool line_value_marked(const SettingsLine& line) {
    return !line.text.empty() && line.separated() && value_is_marked(line.key, line.value);
}

}  // namespace qelini
