#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qelini {

// The answers that make a settings file again, or the first line that keeps
// them from being made.
struct SettingsAnswers {
    bool made = false;
    std::string answers;  // one per line, ready to be piped into a run
    std::size_t line = 0;
    std::string reason;
};

// The word typed at the menu for own values, at the pause between the two
// previews, and at the acceptance question to reject a pass.
inline constexpr std::string_view own_values_choice = "c";
inline constexpr std::string_view pause_word = "ok";
inline constexpr std::string_view rejected_choice = "0";
inline constexpr std::string_view accepted_choice = "1";

// The answers that make `text` again byte for byte, when it has the shape a
// complete run writes: the menu digit, or the menu's own-values choice and
// every custom pass (its four answers, the pause word, the acceptance
// answer), then the twelve later answers. Line ends in CR LF give the same
// answers as LF alone.
SettingsAnswers answers_for_settings(std::string_view text);

}  // namespace qelini
