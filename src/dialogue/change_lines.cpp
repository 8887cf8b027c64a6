/*
 * Words each change of a settings file as one line of text. Some meanings depend on the file's
 * frozen-clients setting, so that is looked up first and handed to every record_meaning call.
 */
#include "dialogue/change_lines.hpp"

#include "numbers/decimal_prefix.hpp"
#include "settings/record_meanings.hpp"
#include "settings/settings_reader.hpp"

namespace qelini {
namespace {

// The first separated line whose key row is marked frozen_clients decides: 0 gives invulnerable,
// any other number removed, and no such line unknown.
FrozenClients frozen_clients_of(std::string_view text) {
    for (const SettingsLine& line : split_lines(text)) {
        const KeyRow* row = find_key(line.key);
        if (row != nullptr && row->frozen_clients && line.separated()) {
            return integer_prefix(line.value) != 0 ? FrozenClients::removed : FrozenClients::invulnerable;
        }
    }
    return FrozenClients::unknown;
}

}  // namespace

std::string change_lines(const ChangedSettings& changed) {
    const FrozenClients frozen = frozen_clients_of(changed.text);
    std::string lines;
    for (const ChangedSetting& change : changed.changes) {
        lines.append(change.key)
            .append(" ")
            .append(change.had_value ? change.old_value : "(none)")
            .append(" -> ")
            .append(change.new_value)
            .append(": ")
            .append(record_meaning(change.key, change.new_value, frozen))
            .append("\n");
    }
    return lines;
}

}  // namespace qelini
