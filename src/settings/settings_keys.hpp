#pragma once

#include <array>
#include <string_view>

namespace qelini {

// The keys of the settings file in the order a run writes them. A run writes
// either the preset line or one block of the custom-pass keys per pass, then
// the later keys.
inline constexpr std::string_view preset_key = "gamemode";
inline constexpr std::array<std::string_view, 4> custom_pass_keys = {"pingmax", "pingmin", "laghelp_str",
                                                                     "laghelp_rst"};
inline constexpr std::array<std::string_view, 12> later_keys = {
    "lagpeak",      "lagtimeout", "lagbare", "qelsickremove", "lagpent",  "lagsick", "qelmanageobservers",
    "laginvisible", "lagverbose", "lagslag", "lagsuicide",    "noqelhelp"};

}  // namespace qelini
