#pragma once

#include <string>

#include "system/settings_opening.hpp"

namespace qelini {

// The name the copy of the old settings of `name` is kept under.
std::string old_settings_name(const std::string& name);

// Before the opened settings file is emptied, keeps what it holds as the
// old settings, beside it, in a new file of the same owner and mode, synced
// and renamed over the earlier copy (a link there is replaced, never
// followed). Returns the note for the admin; empty when the file held
// nothing.
std::string keep_old_settings(const os::OpenedSettingsFile& opened);

}  // namespace qelini
