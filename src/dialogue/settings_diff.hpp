#pragma once

#include <string>
#include <string_view>

namespace qelini {

// What qelini --diff says about two settings files.
struct SettingsDiff {
    std::string text;
    bool same = true;
};

// One line per difference between `old_text` and `new_text`:
//   KEY OLD -> NEW: MEANING   a value changed; MEANING is the new one's
//   +KEY NEW: MEANING         a record only the new file holds
//   -KEY OLD                  a record only the old file holds
// Values are shown as --show shows them. When both have the shape a run
// writes, the records are taken in a run's order: the game mode, the
// rejected custom passes by number, the accepted passes with each other
// (KEY is then led by "rejected pass N: " or "accepted pass: "), the later
// keys. Otherwise a first line says which file is not, and the lines are
// compared key by key in file order: the keys as they first come in the new
// file, then those only the old one holds, the Nth record of a key in one
// file with the Nth in the other. Line ends are not compared. The names are
// the files' as messages show them.
SettingsDiff diff_settings(std::string_view old_text, std::string_view new_text, std::string_view old_name,
                           std::string_view new_name);

}  // namespace qelini
