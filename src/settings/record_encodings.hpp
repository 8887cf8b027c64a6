#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qelini {

// How a run writes the value of a key from the answer it read (the keys
// table says which key is written how).
enum class Encoding {
    preset_digit,     // the game-mode menu's single character
    as_typed,         // the word unchanged
    integer,          // the word's integer value
    tenfold_integer,  // ten times the word's integer value, wrapping around
    bonus,            // the word's real value minus 1, two decimals
};

// Ten times the integer value of `word`, wrapping around.
std::int32_t tenfold_integer_of(std::string_view word);

// The real value of `word` minus 1.
double bonus_of(std::string_view word);

// The value a run writes for the answer `word`, by the record writers the
// dialogue itself uses.
std::string encoded_value(Encoding encoding, std::string_view word);

}  // namespace qelini
