/*
 * Compares two settings texts record by record and collects a line for each difference. When both
 * have the shape a run writes, records are matched by their place: game mode, rejected passes,
 * accepted pass, later keys. Otherwise they are matched by key and by occurrence, and a first line
 * tells why. Both ways feed one Differences object, which drops equal pairs and words the rest.
 * Records are handled as pointers into the two readings, which must stay alive until the text is
 * made.
 */
#include "dialogue/settings_diff.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "settings/line_meanings.hpp"
#include "settings/record_meanings.hpp"
#include "settings/settings_keys.hpp"
#include "settings/settings_reader.hpp"

namespace qelini {
namespace {

// A file's records in a run's order; it has the shape a run writes.
struct RunRecords {
    const SettingsLine* game_mode = nullptr;
    std::vector<std::vector<const SettingsLine*>> passes;  // the last one accepted
    std::vector<const SettingsLine*> later;
};

RunRecords run_records(const SettingsReading& reading) {
    RunRecords records;
    for (std::size_t i = 0; i < reading.lines.size(); ++i) {
        const SettingsLine* line = &reading.lines[i];
        switch (reading.places[i].part) {
            case RecordPlace::Part::preset: records.game_mode = line; break;
            case RecordPlace::Part::custom_pass:
                // Passes are numbered from 1: the first record of pass 2 grows the list to two,
                // and its later records leave the size alone. This needs the passes in rising
                // order, since a lower number would drop the ones above it.
                records.passes.resize(reading.places[i].pass);
                records.passes.back().push_back(line);
                break;
            case RecordPlace::Part::later: records.later.push_back(line); break;
            case RecordPlace::Part::unknown: break;
        }
    }
    return records;
}

// The value of a line as a difference shows it. A line whose key no blank
// follows has no value; one whose key a tab follows shows it with the tab.
std::string shown_value_of(const SettingsLine& line) {
    if (line.separated()) {
        return shown_value(line.value);
    }
    if (line.key.size() == line.text.size()) {
        return "(no value)";
    }
    return shown_value(line.text.substr(line.key.size()));
}

// Keys are not compared, as callers pair lines of one key. What follows the key counts too, so a
// changed separator alone is a difference.
bool same_record(const SettingsLine& a, const SettingsLine& b) {
    return a.after_key == b.after_key && a.value == b.value;
}

// Collects the differing records as text. An added record gives "+key new: meaning", a removed one
// "-key old", a changed one "key old -> new: meaning".
class Differences {
public:
    Differences(FrozenClients frozen, bool keys_shown_escaped) : frozen_(frozen), escaped_(keys_shown_escaped) {}

    // Compares one record of the old file with one of the new, either of
    // them possibly missing; `place` leads the key.
    void compare(std::string_view place, const SettingsLine* old_line, const SettingsLine* new_line) {
        if (old_line != nullptr && new_line != nullptr && same_record(*old_line, *new_line)) {
            return;
        }
        // At least one of the two lines must be given, since the key is taken from whichever is
        // there.
        const SettingsLine& named = new_line != nullptr ? *new_line : *old_line;
        std::string line = old_line == nullptr ? "+" : new_line == nullptr ? "-" : "";
        line.append(place).append(escaped_ ? shown_value(named.key) : std::string(named.key));
        if (old_line != nullptr) {
            line.append(1, ' ').append(shown_value_of(*old_line));
        }
        if (old_line != nullptr && new_line != nullptr) {
            line.append(" ->");
        }
        if (new_line != nullptr) {
            // Only the new value is explained, which is why frozen_ is taken from the new file.
            line.append(1, ' ').append(shown_value_of(*new_line)).append(": ").append(line_meaning(*new_line, frozen_));
        }
        text_.append(line).append(1, '\n');
    }

    bool any() const { return !text_.empty(); }
    const std::string& text() const { return text_; }

private:
    FrozenClients frozen_;
    bool escaped_;
    std::string text_;
};

// Null past the end makes the unpaired records of the longer list count as added or removed.
const SettingsLine* nth(const std::vector<const SettingsLine*>& lines, std::size_t i) {
    return i < lines.size() ? lines[i] : nullptr;
}

void compare_passes(Differences& differences, std::string_view place, const std::vector<const SettingsLine*>* old_pass,
                    const std::vector<const SettingsLine*>* new_pass) {
    const std::vector<const SettingsLine*> none;
    const auto& old_lines = old_pass != nullptr ? *old_pass : none;
    const auto& new_lines = new_pass != nullptr ? *new_pass : none;
    for (std::size_t i = 0; i < custom_pass_keys.size(); ++i) {
        differences.compare(place, nth(old_lines, i), nth(new_lines, i));
    }
}

// Both files have the shape a run writes.
void compare_in_run_order(Differences& differences, const SettingsReading& old_reading,
                          const SettingsReading& new_reading) {
    const RunRecords old_records = run_records(old_reading);
    const RunRecords new_records = run_records(new_reading);
    // With no preset in either file both pointers are null, which compare cannot take.
    if (old_records.game_mode != nullptr || new_records.game_mode != nullptr) {
        differences.compare("", old_records.game_mode, new_records.game_mode);
    }
    // The last pass is the accepted one. The test for empty keeps 0 - 1 from wrapping to a huge
    // count.
    auto rejected = [](const RunRecords& records) { return records.passes.empty() ? 0 : records.passes.size() - 1; };
    const std::size_t most_rejected = std::max(rejected(old_records), rejected(new_records));
    for (std::size_t pass = 0; pass < most_rejected; ++pass) {
        const std::string place = "rejected pass " + std::to_string(pass + 1) + ": ";
        compare_passes(differences, place, pass < rejected(old_records) ? &old_records.passes[pass] : nullptr,
                       pass < rejected(new_records) ? &new_records.passes[pass] : nullptr);
    }
    // The accepted passes are matched with each other whatever their numbers: with three passes in
    // the old file and two in the new, the old third is compared with the new second, and the old
    // second is shown as removed.
    if (!old_records.passes.empty() || !new_records.passes.empty()) {
        compare_passes(differences,
                       "accepted pass: ", old_records.passes.empty() ? nullptr : &old_records.passes.back(),
                       new_records.passes.empty() ? nullptr : &new_records.passes.back());
    }
    // Indexed without a check: this relies on the run shape giving each file one later record per
    // later key, in the same order.
    for (std::size_t i = 0; i < later_keys.size(); ++i) {
        differences.compare("", old_records.later[i], new_records.later[i]);
    }
}

using LinesByKey = std::unordered_map<std::string_view, std::vector<const SettingsLine*>>;

// Keeps the lines of a repeated key in file order, so the second in one file can be matched with
// the second in the other.
LinesByKey lines_by_key(const SettingsReading& reading) {
    LinesByKey lines;
    for (const SettingsLine& line : reading.lines) {
        lines[line.key].push_back(&line);
    }
    return lines;
}

void compare_in_file_order(Differences& differences, const SettingsReading& old_reading,
                           const SettingsReading& new_reading) {
    const LinesByKey old_lines = lines_by_key(old_reading);
    const LinesByKey new_lines = lines_by_key(new_reading);
    const std::vector<const SettingsLine*> none;
    auto of = [&none](const LinesByKey& lines, std::string_view key) -> const std::vector<const SettingsLine*>& {
        const auto found = lines.find(key);
        return found != lines.end() ? found->second : none;
    };
    std::unordered_set<std::string_view> compared;
    // The new file goes first, so its keys set the order and keys found only in the old file
    // follow.
    for (const SettingsReading* reading : {&new_reading, &old_reading}) {
        for (const SettingsLine& line : reading->lines) {
            // All lines of a key are compared at its first appearance; a repeat would report them
            // again.
            if (!compared.insert(line.key).second) {
                continue;
            }
            const auto& old_of_key = of(old_lines, line.key);
            const auto& new_of_key = of(new_lines, line.key);
            for (std::size_t i = 0; i < std::max(old_of_key.size(), new_of_key.size()); ++i) {
                differences.compare("", nth(old_of_key, i), nth(new_of_key, i));
            }
        }
    }
}

std::string not_run_shape(const SettingsReading& reading, std::string_view name) {
    return std::string(name) + (reading.complete() ? " is not the shape a run writes" : " is not complete");
}

}  // namespace

SettingsDiff diff_settings(std::string_view old_text, std::string_view new_text, std::string_view old_name,
                           std::string_view new_name) {
    const SettingsReading old_reading = read_settings(old_text);
    const SettingsReading new_reading = read_settings(new_text);
    const bool run_order = old_reading.run_shape() && new_reading.run_shape();
    // Outside the run shape a key may hold odd bytes, so keys are escaped there.
    Differences differences(frozen_clients_of(new_reading), !run_order);
    SettingsDiff result;
    if (run_order) {
        compare_in_run_order(differences, old_reading, new_reading);
        result.same = !differences.any();
        result.text = differences.text();
        return result;
    }
    std::string why;
    for (const auto& [reading, name] : {std::pair{&old_reading, old_name}, std::pair{&new_reading, new_name}}) {
        if (!reading->run_shape()) {
            why += (why.empty() ? "" : "; ") + not_run_shape(*reading, name);
        }
    }
    compare_in_file_order(differences, old_reading, new_reading);
    // Taken from the differences and not from the text, which has its first line even when nothing
    // differs.
    result.same = !differences.any();
    result.text = "compared key by key in file order: " + why + " (qelini --show says why)\n" + differences.text();
    return result;
}

}  // namespace qelini
