#pragma once

#include <string>
#include <string_view>

#include "settings/settings_keys.hpp"

namespace qelini {

// A value asked for on the command line, as it would stand in the file, and
// the answer the dialogue would be given to write it.
struct ValueToSet {
    std::string value;    // as a run writes it: a bonus with two decimals
    std::string answer;   // empty when refused
    std::string refusal;  // why it cannot be set, naming what its question asks for

    bool taken() const { return refusal.empty(); }
};

// The answer that writes `value` for `row` with no note from the dialogue:
// a value a run writes only with a note (a wrap, an overflow, a word that is
// not what the question asks for) is refused, and so is one no answer gives.
// A bonus is [-]digits[.d[d]] and is written with two decimals.
ValueToSet value_to_set(const KeyRow& row, std::string_view value);

}  // namespace qelini
