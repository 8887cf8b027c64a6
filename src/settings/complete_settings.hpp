#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qelini {

// The keys an earlier qel.ini must hold to be kept as complete settings
// (qel.ini.old) rather than as what a broken-off run left (qel.ini.partial).
// They are listed here, not taken from the keys table: a question added later
// must not turn the complete files of earlier runs into partial ones.
inline constexpr std::array<std::string_view, 12> keys_of_complete_settings = {
    "lagpeak",      "lagtimeout", "lagbare", "qelsickremove", "lagpent",  "lagsick", "qelmanageobservers",
    "laginvisible", "lagverbose", "lagslag", "lagsuicide",    "noqelhelp"};

// Whether `text` holds complete settings: for every one of the keys above
// some line is a whole record of it: the key at the start of the line, in
// exact case, a space or a tab, a value with at least one byte that is not a
// blank, and a line end (LF, or CR LF). Order, other lines and the kind of
// line end do not matter, so a file edited by hand counts; what a broken-off
// run leaves does not, nor a file whose last line a failed write cut (that
// line has no line end).
bool is_complete(std::string_view text);

// The keys above that the completeness rule finds no line for, in their
// order.
std::vector<std::string_view> missing_keys(std::string_view text);

// Why the rule finds no line for `key` in `text`, in the admin's words: "no
// KEY" when no line begins with it, else what keeps the last such line from
// being a whole record (no value, no blank after the key, no line end).
std::string missing_key_reason(std::string_view text, std::string_view key);

}  // namespace qelini
