/*
 * Describes a settings file in plain text. show_settings() reads it once, then writes a heading, a
 * line for each line of the file with its meaning, and a closing verdict. shown_line() keeps odd
 * bytes and long lines from upsetting the terminal or the layout, and pass_heading() introduces
 * each custom pass. verdict() brings together what is missing, which values are marked and which
 * lines break a run's shape; its long lists are cut, with the number left out stated.
 */
#include "dialogue/show_settings.hpp"

#include <vector>

#include "settings/complete_settings.hpp"
#include "settings/line_meanings.hpp"
#include "settings/quoted.hpp"
#include "settings/settings_reader.hpp"
#include "system/descriptors.hpp"

namespace qelini {
namespace {

// A line as it can be shown: unchanged when short and printable, else quoted
// with its unprintable bytes escaped, cut.
std::string shown_line(std::string_view text) {
    constexpr std::size_t longest_shown = 80;
    // Empty text and spaces at either end would be invisible without quotes, so those lines are
    // quoted even though they are printable.
    bool plain = !text.empty() && text.size() <= longest_shown && text.front() != ' ' && text.back() != ' ';
    for (const char c : text) {
        // A quote or backslash also forces the quoted form, so a shown line that begins with a
        // quote is one that was quoted here. Bytes from 0x80 up fail one of the two range tests
        // whether char is signed or not.
        plain = plain && c >= ' ' && c < 0x7f && c != '"' && c != '\\';
    }
    if (plain) {
        return std::string(text);
    }
    // The cut counts bytes of the file before escaping. A line of 200 bytes shows its first 80 in
    // quotes, followed by "... (200 bytes)"; with escapes the result can be wider than 80
    // characters.
    if (text.size() > longest_shown) {
        return quoted(text.substr(0, longest_shown), '"') + "... (" + std::to_string(text.size()) + " bytes)";
    }
    return quoted(text, '"');
}

// With 3 passes, pass 1 gives "custom pass 1 of 3, rejected:". The last pass is called accepted
// only when the reading says so; otherwise its heading makes no claim either way.
std::string pass_heading(const SettingsReading& reading, std::size_t pass) {
    std::string heading = "custom pass " + std::to_string(pass) + " of " + std::to_string(reading.passes);
    if (pass < reading.passes) {
        heading += ", rejected";
    } else if (reading.accepted_pass) {
        heading += ", accepted: these values are used";
    }
    return heading + ":\n";
}

// The lines whose values the meanings mark as not what their questions ask
// for, said in one clause; empty when there are none.
std::string marked_values(const SettingsReading& reading) {
    std::vector<std::size_t> marked;
    for (const SettingsLine& line : reading.lines) {
        if (line_value_marked(line)) {
            marked.push_back(line.number);
        }
    }
    if (marked.empty()) {
        return "";
    }
    // The count at the start covers all marked lines, even those not named. With 23 marked, it
    // says 23 values, names the first 20 lines and ends with "and 3 more".
    constexpr std::size_t most_named = 20;
    std::string clause = marked.size() == 1 ? "1 value is marked as not what its question asks for (line "
                                            : std::to_string(marked.size()) +
                                                  " values are marked as not what their questions ask for (lines ";
    for (std::size_t i = 0; i < marked.size() && i < most_named; ++i) {
        clause += (i == 0 ? "" : ", ") + std::to_string(marked[i]);
    }
    if (marked.size() > most_named) {
        clause += " and " + std::to_string(marked.size() - most_named) + " more";
    }
    return clause + ")";
}

// Complete and run shape are judged separately: a file can hold every key and still have lines a
// run would not write, and then both facts are stated.
std::string verdict(const SettingsReading& reading, std::string_view text) {
    std::string said = reading.complete() ? "Verdict: complete" : "Verdict: not complete (";
    if (!reading.complete()) {
        // The keys no line begins with, named together; then why each other
        // one's line is not a whole record.
        std::string absent;
        std::string broken;
        for (const std::string_view key : reading.missing) {
            const std::string reason = missing_key_reason(text, key);
            // The two kinds are told apart by the wording of the reason, so this text must match
            // what missing_key_reason() says for an absent key. If they drift apart, absent keys
            // are listed one by one among the broken ones.
            if (reason == "no " + std::string(key)) {
                absent += (absent.empty() ? "no " : ", ") + std::string(key);
            } else {
                broken += "; " + reason;
            }
        }
        // Each broken reason begins with "; ", which is cut off when nothing stands before it.
        // With A and B absent and C broken for reason R, this gives "no A, B; R".
        said += (absent.empty() ? broken.substr(2) : absent + broken) + ")";
    }
    const std::string marked = marked_values(reading);
    if (reading.run_shape()) {
        // A run ends its lines as its system does (LF, or CR LF on Windows):
        // a file of the other system's line ends is made again with this
        // one's.
        const bool runs_here_end_in_lf = os::line_end == std::string_view("\n");
        const bool other_ends =
            reading.line_end != (runs_here_end_in_lf ? LineEnd::line_feed : LineEnd::carriage_return_line_feed);
        // On a system whose runs end lines in LF, a CR LF file is said to have the shape a run
        // writes on Windows, and its answers to make it again with LF line ends.
        return said + ", and the shape a run writes" +
               (other_ends ? (runs_here_end_in_lf ? " on Windows" : " on Linux") : "") +
               ": qelini --answers gives the answers that make it again" +
               (other_ends ? (runs_here_end_in_lf ? ", with LF line ends" : ", with CR LF line ends") : "") +
               (marked.empty() ? "" : "; but " + marked) + ".\n";
    }
    said += (marked.empty() ? "" : "; " + marked) + "; not the shape a run writes:\n";
    constexpr std::size_t most_listed = 50;
    for (std::size_t i = 0; i < reading.breaks.size() && i < most_listed; ++i) {
        said += "  line " + std::to_string(reading.breaks[i].line) + ": " + reading.breaks[i].reason + "\n";
    }
    // With 53 breaks, 50 are listed and the last line says "and 3 more lines".
    if (reading.breaks.size() > most_listed) {
        said += "  and " + std::to_string(reading.breaks.size() - most_listed) + " more lines\n";
    }
    return said;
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
        // `pass` moves only on custom-pass lines, so a heading appears once, before the first line
        // of its pass, and other lines in between do not bring it back.
        if (place.part == RecordPlace::Part::custom_pass && place.pass != pass) {
            pass = place.pass;
            result.text += pass_heading(reading, pass);
        }
        result.text += "line " + std::to_string(line.number) + ": " + shown_line(line.text) + ": " +
                       line_meaning(line, frozen) + "\n";
    }
    result.text += verdict(reading, text);
    result.run_shape = reading.run_shape();
    return result;
}

}  // namespace qelini
