#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "settings/settings_sink.hpp"

namespace qelini {

// Opens the settings destination; on failure returns null with the reason.
using SettingsOpener = std::function<std::unique_ptr<SettingsSink>(std::string& reason)>;

// The whole run: banner, settings file, dialogue, closing. Returns the exit
// status (see ExitStatus). Diagnostics go to `errors`.
int run_program(std::istream& input, std::ostream& output, std::ostream& errors,
                const SettingsOpener& open_settings);

}  // namespace qelini
