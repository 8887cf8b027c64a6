/*
 * Walks the lines of a settings text in step with the place the reader gave each one, and writes
 * the answer behind every value. A change of pass number between neighbouring lines marks where a
 * custom pass opens or closes. A text without the run shape yields its first break instead, with
 * `made` left false.
 */
#include "dialogue/answers_for_settings.hpp"

#include "settings/record_answers.hpp"
#include "settings/settings_keys.hpp"
#include "settings/settings_reader.hpp"

namespace qelini {

SettingsAnswers answers_for_settings(std::string_view text) {
    const SettingsReading reading = read_settings(text);
    SettingsAnswers result;
    if (!reading.run_shape()) {
        result.line = reading.breaks.front().line;
        result.reason = reading.breaks.front().reason;
        return result;
    }
    auto add = [&result](std::string_view answer) { result.answers.append(answer).append(1, '\n'); };
    for (std::size_t i = 0; i < reading.lines.size(); ++i) {
        const SettingsLine& line = reading.lines[i];
        const RecordPlace& place = reading.places[i];
        const bool opens_pass =
            place.part == RecordPlace::Part::custom_pass && (i == 0 || reading.places[i - 1].pass != place.pass);
        // The menu choice is added once, before pass 1: two passes give c, values, ok, 0, values,
        // ok, 1.
        if (opens_pass && place.pass == 1) {
            add(own_values_choice);
        }
        // The shape holds, so every value has an answer.
        add(*answer_for(find_key(line.key)->encoding, line.value));
        const bool closes_pass = place.part == RecordPlace::Part::custom_pass &&
                                 (i + 1 == reading.lines.size() || reading.places[i + 1].pass != place.pass);
        if (closes_pass) {
            add(pause_word);
            add(place.pass == reading.passes ? accepted_choice : rejected_choice);
        }
    }
    result.made = true;
    return result;
}

}  // namespace qelini
