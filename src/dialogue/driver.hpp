#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "dialogue/dialogue_state.hpp"
#include "settings/settings_sink.hpp"

namespace qelini {

// Opens the settings destination; on failure returns null with the reason.
using SettingsOpener = std::function<std::unique_ptr<SettingsSink>(std::string& reason)>;

// The whole run: banner, settings file, dialogue, closing. Returns the exit
// status (see ExitStatus). Diagnostics go to `errors`.
int run_program(std::istream& input, std::ostream& output, std::ostream& errors,
                const SettingsOpener& open_settings);

void show_banner(DialogueState& state);

// Shows the game-mode menu. A preset ("0", "1" or "2") is recorded and
// returns true; any other character returns false and records nothing.
bool ask_game_mode(DialogueState& state);

// The menu, the own lag-adjustment passes when no preset was chosen, then
// the later questions in their fixed order.
void run_dialogue(DialogueState& state);

// Shows the closing line and closes the settings file. Returns the exit
// status; a failed close is reported on the error stream.
int finish_dialogue(DialogueState& state);

}  // namespace qelini
