#pragma once

#include <string>

#include "dialogue/settings_with_changes.hpp"

namespace qelini {

// The lines that say what a set changed, one per key: "KEY OLD -> NEW:
// MEANING", the meaning as --show words the new value in the new file.
std::string change_lines(const ChangedSettings& changed);

}  // namespace qelini
