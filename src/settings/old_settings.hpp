#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "settings/limits.hpp"
#include "system/settings_opening.hpp"

namespace qelini {

// The names the copies of the settings file `name` are kept under: complete
// settings, and anything else it held.
std::string old_settings_name(const std::string& name);
std::string partial_settings_name(const std::string& name);

// What became of the bytes the opened settings file held.
struct KeptSettings {
    // Set when the bytes could not be kept: the file must be left as it is,
    // and the run refused for this reason, which says what the admin can do.
    std::string refusal;
    std::vector<std::string> notes;
    // Where the settings the file held are now, for every end of the run
    // before the dialogue's ("there was no earlier qel.ini", the copy made and
    // the command that brings it back); empty for a device.
    std::string whereabouts;
};

// Before the opened settings file is emptied, keeps what it holds: complete
// settings as `name`.old, anything else as `name`.partial (and the .old copy
// is left alone). Each copy is written to a new file of the same owner and
// mode, synced and renamed over the earlier copy of its own name (a link
// there is replaced, never followed).
// `directory` is the directory as the messages name it. A run that holds the
// lock first removes the temporary copies that killed runs left beside it,
// and says so through `say_now` at once (into the notes without it), so that
// a stop during the copy does not keep the note from the admin.
KeptSettings keep_old_settings(const os::OpenedSettingsFile& opened, const std::string& directory,
                               const std::function<void(const std::string&)>& say_now = nullptr);

// The same for `bytes`, what the opened settings file was read to hold: the
// copy is made of them, so that a caller that makes the new file from the
// same bytes keeps exactly what it changed.
KeptSettings keep_read_settings(const os::OpenedSettingsFile& opened, const std::string& directory,
                                const std::string& bytes);

}  // namespace qelini
