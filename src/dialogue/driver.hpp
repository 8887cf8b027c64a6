#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogue/console.hpp"
#include "settings/settings_sink.hpp"

namespace qelini {

// The settings destination as its opening left it: a sink, or none with the
// reason; and notes for the admin either way.
struct SettingsOpening {
    std::unique_ptr<SettingsSink> sink;
    std::string reason;
    std::vector<std::string> notes;
};

using SettingsOpener = std::function<SettingsOpening()>;

// The whole run: banner, settings file, dialogue, closing. Returns the exit
// status (see ExitStatus).
int run_program(Console& console, const SettingsOpener& open_settings);

}  // namespace qelini
