#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_keys.hpp"
#include "settings/value_to_set.hpp"

namespace qelini {

// One value to set, as the command line asked for it and value_to_set()
// took it.
struct SettingChange {
    const KeyRow* row = nullptr;
    ValueToSet set;
};

// A key whose value a set changes: the value the file held (none: a custom
// file's game mode) and the new one.
struct ChangedSetting {
    std::string_view key;
    bool had_value = false;
    std::string old_value;
    std::string new_value;
};

struct ChangedSettings {
    enum class Outcome {
        changed,
        unchanged,       // every value is already the one asked for
        not_run_shape,   // `line`, `reason`: no answers make the file
        no_custom_pass,  // `key`: a custom-pass key in a file of a preset
        not_written,     // `reason`: the dialogue did not write the answers
    };
    Outcome outcome = Outcome::unchanged;
    std::string text;                     // the new file when changed
    std::vector<ChangedSetting> changes;  // in a run's order
    std::size_t line = 0;
    std::string reason;
    std::string_view key;
};

// The file the dialogue writes when it is given the answers that make `text`
// with the answers of `changes` in their place: the dialogue is run in
// memory on those answers. A new game mode makes a file of custom passes a
// preset file, its passes dropped; a custom-pass key changes the accepted
// pass. A file of CR LF lines keeps CR LF.
ChangedSettings settings_with_changes(std::string_view text, const std::vector<SettingChange>& changes);

}  // namespace qelini
