/*
 * Writes one reading of a settings file as JSON text, put together by hand. Three helpers each
 * return a finished member of the object (the lines, the passes, the verdict), complete with
 * indentation and the comma that follows it. show_settings_json() joins them in a fixed order,
 * with the verdict last because it alone ends without a comma. Strings taken from the file go
 * through json_string(), so they cannot break the syntax around them.
 */
#include "dialogue/show_json.hpp"

#include <string>

#include "dialogue/json_text.hpp"
#include "settings/line_meanings.hpp"
#include "settings/settings_reader.hpp"

namespace qelini {
namespace {

// A line without an end gives an empty string, not null, so joining "text" and "end" needs no
// special case for it.
std::string_view end_bytes(LineEnd end) {
    switch (end) {
        case LineEnd::line_feed: return "\n";
        case LineEnd::carriage_return_line_feed: return "\r\n";
        case LineEnd::none: break;
    }
    return "";
}

// These names are part of the output that other programs read. A Part added without a case here
// comes out as "unknown".
std::string_view part_name(RecordPlace::Part part) {
    switch (part) {
        case RecordPlace::Part::preset: return "game_mode";
        case RecordPlace::Part::custom_pass: return "custom_pass";
        case RecordPlace::Part::later: return "later_question";
        case RecordPlace::Part::unknown: break;
    }
    return "unknown";
}

std::string truth(bool value) { return value ? "true" : "false"; }

std::string lines_json(const SettingsReading& reading) {
    // Worked out once from the whole reading, since each line's meaning is asked for with it.
    const FrozenClients frozen = frozen_clients_of(reading);
    std::string text = "  \"lines\": [";
    for (std::size_t i = 0; i < reading.lines.size(); ++i) {
        const SettingsLine& line = reading.lines[i];
        const RecordPlace& place = reading.places[i];
        // The separator goes before each entry, so the last one has no trailing comma. A pass
        // number of 0 stands for no pass and is written as null.
        text.append(i == 0 ? "\n" : ",\n")
            .append("    {\"number\": ")
            .append(std::to_string(line.number))
            .append(", \"text\": ")
            .append(json_string(line.text))
            .append(", \"end\": ")
            .append(json_string(end_bytes(line.end)))
            .append(", \"key\": ")
            .append(json_string(line.key))
            .append(", \"value\": ")
            .append(json_string(line.value))
            .append(", \"part\": ")
            .append(json_string(part_name(place.part)))
            .append(", \"pass\": ")
            .append(place.pass == 0 ? "null" : std::to_string(place.pass))
            .append(", \"meaning\": ")
            .append(json_string(line_meaning(line, frozen)))
            .append("}");
    }
    return text + (reading.lines.empty() ? "],\n" : "\n  ],\n");
}

std::string passes_json(const SettingsReading& reading) {
    std::string text = "  \"passes\": [";
    std::size_t pass = 0;
    for (std::size_t i = 0; i < reading.lines.size(); ++i) {
        const RecordPlace& place = reading.places[i];
        if (place.part != RecordPlace::Part::custom_pass) {
            continue;
        }
        // A new number first closes the object before it, if there is one. Only the last pass can
        // be marked accepted, and only when the reading found that it was.
        if (place.pass != pass) {
            text.append(pass == 0 ? "\n" : "]},\n")
                .append("    {\"number\": ")
                .append(std::to_string(place.pass))
                .append(", \"accepted\": ")
                .append(truth(place.pass == reading.passes && reading.accepted_pass))
                .append(", \"lines\": [");
        } else {
            text += ", ";
        }
        pass = place.pass;
        text += std::to_string(reading.lines[i].number);
    }
    // With no passes only the list is closed; otherwise the last pass's object is still open and
    // is closed first.
    return text + (pass == 0 ? "],\n" : "]}\n  ],\n");
}

// Every break is listed here, while the text form of the verdict stops after a fixed number.
std::string verdict_json(const SettingsReading& reading) {
    std::string text = "  \"verdict\": {\"complete\": " + truth(reading.complete()) + ", \"missing\": [";
    for (std::size_t i = 0; i < reading.missing.size(); ++i) {
        text.append(i == 0 ? "" : ", ").append(json_string(reading.missing[i]));
    }
    text += "], \"run_shape\": " + truth(reading.run_shape()) + ", \"breaks\": [";
    for (std::size_t i = 0; i < reading.breaks.size(); ++i) {
        text.append(i == 0 ? "\n" : ",\n")
            .append("    {\"line\": ")
            .append(std::to_string(reading.breaks[i].line))
            .append(", \"reason\": ")
            .append(json_string(reading.breaks[i].reason))
            .append("}");
    }
    return text + (reading.breaks.empty() ? "]}\n" : "\n  ]}\n");
}

}  // namespace

ShownSettings show_settings_json(std::string_view text, std::string_view file) {
    const SettingsReading reading = read_settings(text);
    ShownSettings result;
    result.text = "{\n  \"file\": " + json_string(file) + ",\n" + lines_json(reading) + passes_json(reading) +
                  verdict_json(reading) + "}\n";
    result.run_shape = reading.run_shape();
    return result;
}

}  // namespace qelini
