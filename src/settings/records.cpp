/*
 * Formats a value as text and hands it to the sink in one write_setting call.
 */
#include "settings/records.hpp"

#include <charconv>

#include "numbers/two_decimals.hpp"

namespace qelini {

void write_as_typed(SettingsSink& settings, std::string_view key, std::string_view word) {
    settings.write_setting(key, word);
}

void write_integer(SettingsSink& settings, std::string_view key, std::int32_t value) {
    // The longest value, -2147483648, takes 11 characters, so to_chars cannot run out of room and
    // its error code needs no check.
    char text[16];
    const auto written = std::to_chars(text, text + sizeof text, value);
    settings.write_setting(key, std::string_view(text, static_cast<std::size_t>(written.ptr - text)));
}

void write_preset_digit(SettingsSink& settings, std::string_view key, char digit) {
    // The view covers the parameter itself, so it is valid only during this call.
    settings.write_setting(key, std::string_view(&digit, 1));
}

void write_real(SettingsSink& settings, std::string_view key, double value) {
    settings.write_setting(key, two_decimals(value));
}

}  // namespace qelini
