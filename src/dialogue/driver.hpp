#pragma once

#include "dialogue/console.hpp"
#include "settings/settings_destination.hpp"

namespace qelini {

// The whole run: banner, settings file, dialogue, closing. Returns the exit
// status (see ExitStatus).
int run_program(Console& console, const SettingsDestinationOpener& open_settings);

}  // namespace qelini
