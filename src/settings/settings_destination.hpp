#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "settings/settings_sink.hpp"

namespace qelini {

// Where the dialogue's records go, as its opening left it: a sink, or none
// with the reason in the admin's words; and notes for the admin either way.
struct SettingsDestination {
    std::unique_ptr<SettingsSink> sink;
    std::string refusal;
    std::vector<std::string> notes;
    // Where the settings the file held before the run are now, for every end
    // of the run before the dialogue's; empty when there is nothing to say.
    std::string whereabouts;
    // The file as the messages name it ("qel.ini in /srv/game/qel"); empty
    // for a destination that is no file of the current directory.
    std::string shown_name;
    // The records go to qel.ini (or stand in for it, in tests); not so for
    // --check, whose end of input has no file to speak of.
    bool is_settings_file = true;
};

// Opens the destination once the banner has been shown: the settings file in
// a real run, or memory.
using SettingsDestinationOpener = std::function<SettingsDestination()>;

}  // namespace qelini
