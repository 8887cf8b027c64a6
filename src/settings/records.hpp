#pragma once

#include <cstdint>
#include <string_view>

#include "settings/settings_sink.hpp"

namespace qelini {

// The four ways a record's value is written. Each encoding is spelled here
// and nowhere else; the keys table says which one writes each key.

// The answer word exactly as typed (a value, never a format).
void write_as_typed(SettingsSink& settings, std::string_view key, std::string_view word);

// A signed 32-bit integer in decimal, with a leading "-" when negative.
void write_integer(SettingsSink& settings, std::string_view key, std::int32_t value);

// The single preset digit chosen at the game-mode menu.
void write_preset_digit(SettingsSink& settings, std::string_view key, char digit);

// A real number in fixed-point notation with exactly two decimals.
void write_real(SettingsSink& settings, std::string_view key, double value);

}  // namespace qelini
