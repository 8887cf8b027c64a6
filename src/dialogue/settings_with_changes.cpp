/*
 * Changes settings by replaying the dialogue in memory rather than by editing lines.
 * settings_with_changes() reads the text, refuses what cannot be replayed, and collects the values
 * that really differ. changed_answers() then turns each record back into the answer that made it,
 * with the new answers swapped in. run_program() takes those answers from an in-memory console,
 * and its records are gathered in the result's text. The checks must come before the answers are
 * built, because the helpers dereference lookups that only hold for a file of a run's shape.
 */
#include "dialogue/settings_with_changes.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include "dialogue/answers_for_settings.hpp"
#include "dialogue/console.hpp"
#include "dialogue/driver.hpp"
#include "dialogue/exit_status.hpp"
#include "settings/record_answers.hpp"
#include "settings/settings_reader.hpp"
#include "system/byte_streams.hpp"

namespace qelini {
namespace {

// The answers, as the console reads them.
class AnswersSource final : public ByteSource {
public:
    // Only a view is kept, so the string of answers must outlive the source and the console that
    // reads from it.
    explicit AnswersSource(std::string_view text) : text_(text) {}
    std::size_t read(char* bytes, std::size_t size, std::string&) override {
        // Hands out at most `size` bytes and drops them from the front of the view. Once the
        // answers are used up, each read gives 0.
        const std::size_t n = std::min(size, text_.size());
        std::memcpy(bytes, text_.data(), n);
        text_.remove_prefix(n);
        return n;
    }

private:
    std::string_view text_;
};

// The console's text and notes, kept for a dialogue that does not end well.
class KeptText final : public ByteSink {
public:
    int write(std::string_view bytes) override {
        text.append(bytes);
        return 0;
    }
    std::string text;
};

// The records, one line each, ended as the file's lines are.
class RecordsText final : public SettingsSink {
public:
    // Holds a reference to the caller's string, so the records remain there after the dialogue's
    // destination, which owns this sink, is gone.
    RecordsText(std::string& text, std::string_view line_end) : text_(text), line_end_(line_end) {}
    void write_setting(std::string_view key, std::string_view value) override {
        text_.append(key).append(1, ' ').append(value).append(line_end_);
    }
    bool close(std::string&) override { return true; }

private:
    std::string& text_;
    std::string_view line_end_;
};

// The change asked for `key`, or null when there is none. The pointer leads into `changes`, so
// that vector must not be altered while it is in use. If a key is there twice, the first one
// counts.
const ValueToSet* change_of(const std::vector<SettingChange>& changes, std::string_view key) {
    for (const SettingChange& change : changes) {
        if (change.row->name == key) {
            return &change.set;
        }
    }
    return nullptr;
}

// Call this only for lines of a reading whose run_shape() holds: both the key's row and the
// optional answer are dereferenced without a check.
std::string answer_of(const SettingsLine& line) {
    // The file has the shape a run writes, so every value has an answer.
    return *answer_for(find_key(line.key)->encoding, line.value);
}

// The answers that make the file of `reading` with the changes made.
std::string changed_answers(const SettingsReading& reading, const std::vector<SettingChange>& changes) {
    // The result is a preset file when a game mode is asked for or when the file has no custom
    // passes. Otherwise the passes are replayed one by one.
    const ValueToSet* game_mode = change_of(changes, preset_key);
    const bool preset = game_mode != nullptr || reading.passes == 0;
    std::string answers;
    auto add = [&answers](std::string_view answer) { answers.append(answer).append(1, '\n'); };
    for (std::size_t i = 0; i < reading.lines.size(); ++i) {
        const SettingsLine& line = reading.lines[i];
        const RecordPlace& place = reading.places[i];
        const ValueToSet* change = change_of(changes, line.key);
        if (place.part != RecordPlace::Part::custom_pass) {
            add(change != nullptr ? change->answer : answer_of(line));
            continue;
        }
        // A pass opens where the pass number differs from the line before. With lines in passes 1,
        // 1, 2, 2, the first and third lines open one.
        const bool opens_pass = i == 0 || reading.places[i - 1].pass != place.pass;
        if (preset) {
            // The passes are dropped; the menu's answer names the preset.
            if (opens_pass && place.pass == 1) {
                // `game_mode` is not null here: a line in a custom pass means `passes` is not 0,
                // so `preset` can only come from a game mode asked for. The answer is added once,
                // at the first pass, and the other lines of the passes add nothing.
                add(game_mode->answer);
            }
            continue;
        }
        // The menu choice comes once, before the first pass. Two passes replay as: the own-values
        // choice, the values of pass 1, the pause word, the rejected choice, the values of pass 2,
        // the pause word, the accepted choice, then the later answers.
        if (opens_pass && place.pass == 1) {
            add(own_values_choice);
        }
        // Only the last pass takes the change. Rejected passes are answered with the values they
        // had, so their records stay in the new file as they were.
        add(change != nullptr && place.pass == reading.passes ? change->answer : answer_of(line));
        if (i + 1 == reading.lines.size() || reading.places[i + 1].pass != place.pass) {
            add(pause_word);
            add(place.pass == reading.passes ? accepted_choice : rejected_choice);
        }
    }
    return answers;
}

// The value of `key` the file's settings take: its last line (the accepted
// pass's, for a custom-pass key).
const SettingsLine* line_of(const SettingsReading& reading, std::string_view key) {
    const SettingsLine* found = nullptr;
    for (const SettingsLine& line : reading.lines) {
        if (line.key == key) {
            found = &line;
        }
    }
    return found;
}

}  // namespace

ChangedSettings settings_with_changes(std::string_view text, const std::vector<SettingChange>& changes) {
    ChangedSettings result;
    const SettingsReading reading = read_settings(text);
    if (!reading.run_shape()) {
        // Only the first break is reported, although the reading may hold more.
        result.outcome = ChangedSettings::Outcome::not_run_shape;
        result.line = reading.breaks.front().line;
        result.reason = reading.breaks.front().reason;
        return result;
    }
    // The same test as in changed_answers(), and the two must stay alike: since custom-pass keys
    // are refused here for a preset result, that function can drop the passes without losing a
    // change that was asked for.
    const bool preset = change_of(changes, preset_key) != nullptr || reading.passes == 0;
    for (const SettingChange& change : changes) {
        if (preset && change.row->part == RunPart::custom_pass) {
            result.outcome = ChangedSettings::Outcome::no_custom_pass;
            result.key = change.row->name;
            return result;
        }
        // The line is null for a game mode set on a file of custom passes, which holds no such
        // record; that always counts as a change. Otherwise the stored values are compared, so
        // asking for the value already there adds nothing.
        const SettingsLine* line = line_of(reading, change.row->name);
        if (line == nullptr || line->value != change.set.value) {
            result.changes.push_back({.key = change.row->name,
                                      .had_value = line != nullptr,
                                      .old_value = line != nullptr ? std::string(line->value) : "",
                                      .new_value = change.set.value});
        }
    }
    // The outcome is still its default, unchanged, and `text` is empty, so a caller must look at
    // the outcome before using the text.
    if (result.changes.empty()) {
        return result;
    }
    // The changes arrive in the caller's order and are reported in the order of the keys' rows.
    std::sort(result.changes.begin(), result.changes.end(), [](const ChangedSetting& a, const ChangedSetting& b) {
        return index_of_key(a.key) < index_of_key(b.key);
    });
    const std::string answers = changed_answers(reading, changes);
    // The first line's end decides for every line of the new text.
    const bool crlf = reading.lines.front().end == LineEnd::carriage_return_line_feed;
    AnswersSource input(answers);
    KeptText console_text;
    KeptText notes;
    int status = 0;
    {
        // The block ends the console before its notes are read below, while the source and sinks
        // declared ahead of it still exist.
        Console console(input, console_text, notes);
        status = run_program(console, [&result, crlf] {
            SettingsDestination destination;
            destination.sink = std::make_unique<RecordsText>(result.text, crlf ? "\r\n" : "\n");
            return destination;
        });
    }
    // The dialogue may have written some records before it stopped, so the partial text is
    // cleared. The notes it left become the reason.
    if (status != exit_complete) {
        result.outcome = ChangedSettings::Outcome::not_written;
        result.reason = notes.text;
        result.text.clear();
        return result;
    }
    result.outcome = ChangedSettings::Outcome::changed;
    return result;
}

}  // namespace qelini
