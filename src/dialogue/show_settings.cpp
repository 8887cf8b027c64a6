#include "dialogue/show_settings.hpp"

#include "settings/line_meanings.hpp"
#include "settings/quoted.hpp"
#include "settings/settings_reader.hpp"

namespace qelini {
namespace {

// A line as it can be shown: unchanged when short and printable, else quoted
// with its unprintable bytes escaped, cut.
std::string shown_line(std::string_view text) {
    constexpr std::size_t longest_shown = 80;
    bool plain = !text.empty() && text.size() <= longest_shown && text.front() != ' ' && text.back() != ' ';
    for (const char c : text) {
        plain = plain && c >= ' ' && c < 0x7f && c != '"' && c != '\\';
    }
    if (plain) {
        return std::string(text);
    }
    if (text.size() > longest_shown) {
        return quoted(text.substr(0, longest_shown), '"') + "... (" + std::to_string(text.size()) + " bytes)";
    }
    return quoted(text, '"');
}

std::string pass_heading(const SettingsReading& reading, std::size_t pass) {
    std::string heading = "custom pass " + std::to_string(pass) + " of " + std::to_string(reading.passes);
    if (pass < reading.passes) {
        heading += ", rejected";
    } else if (reading.accepted_pass) {
        heading += ", accepted: these values are used";
    }
    return heading + ":\n";
}

std::string verdict(const SettingsReading& reading) {
    std::string text = reading.complete() ? "Verdict: complete" : "Verdict: not complete (no ";
    if (!reading.complete()) {
        for (std::size_t i = 0; i < reading.missing.size(); ++i) {
            text += (i == 0 ? "" : ", ") + std::string(reading.missing[i]);
        }
        text += ")";
    }
    if (reading.run_shape()) {
        return text + ", and the shape a run writes: qelini --answers gives the answers that make it again.\n";
    }
    text += "; not the shape a run writes:\n";
    constexpr std::size_t most_listed = 50;
    for (std::size_t i = 0; i < reading.breaks.size() && i < most_listed; ++i) {
        text += "  line " + std::to_string(reading.breaks[i].line) + ": " + reading.breaks[i].reason + "\n";
    }
    if (reading.breaks.size() > most_listed) {
        text += "  and " + std::to_string(reading.breaks.size() - most_listed) + " more lines\n";
    }
    return text;
}

}  // namespace

ShownSettings show_settings(std::string_view text, std::string_view name) {
    const SettingsReading reading = read_settings(text);
    const FrozenClients frozen = frozen_clients_of(reading);
    ShownSettings result;
    const std::size_t count = reading.lines.size();
    result.text = std::string(name) + ": " + std::to_string(count) + (count == 1 ? " line" : " lines") + "\n";
    std::size_t pass = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const SettingsLine& line = reading.lines[i];
        const RecordPlace& place = reading.places[i];
        if (place.part == RecordPlace::Part::custom_pass && place.pass != pass) {
            pass = place.pass;
            result.text += pass_heading(reading, pass);
        }
        result.text += "line " + std::to_string(line.number) + ": " + shown_line(line.text) + ": " +
                       line_meaning(line, frozen) + "\n";
    }
    result.text += verdict(reading);
    result.run_shape = reading.run_shape();
    return result;
}

}  // namespace qelini
