#pragma once

#include <string>
#include <string_view>

namespace qelini::os {

// What every stop line says after its own words, before its line end, for
// set_stop_line_addition(`text`): "; " and the text, or nothing. False when
// `addition` held that already.
inline bool set_addition(std::string& addition, std::string_view text) {
    if (text.empty() && addition.empty()) {
        return false;
    }
    addition.clear();
    if (!text.empty()) {
        addition.append("; ").append(text);
    }
    return true;
}

}  // namespace qelini::os
