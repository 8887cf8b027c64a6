#pragma once

#include <string>

namespace qelini::fuzzing {

// Checks the text of a settings file against what the dialogue can write:
// every line a known key, one space and a value without whitespace; the keys
// in an order the dialogue allows (either one gamemode line or any number of
// four-line lag-adjustment blocks, then a prefix of the twelve later keys).
// A `complete` dialogue must also have written all twelve later keys.
// Returns an empty string when the text is allowed, else what is wrong.
std::string check_records(const std::string& text, bool complete);

}  // namespace qelini::fuzzing
