#pragma once

#include <string>

#include "settings/record_meanings.hpp"
#include "settings/settings_lines.hpp"
#include "settings/settings_reader.hpp"

namespace qelini {

// How the file read handles frozen clients: its first record of the key that
// says it.
FrozenClients frozen_clients_of(const SettingsReading& reading);

// What one line of a settings file means, as --show and --diff word it: a
// record's meaning by the keys table, or what keeps the line from being one
// (an empty line, a key without a value, no space after the key).
std::string line_meaning(const SettingsLine& line, FrozenClients frozen);

// Whether line_meaning marks the line's value as not what its question asks
// for.
bool line_value_marked(const SettingsLine& line);

}  // namespace qelini
