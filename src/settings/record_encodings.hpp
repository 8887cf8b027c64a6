#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qelini {

// How a run writes the value of each key from the answer it read.
enum class Encoding {
    preset_digit,     // gamemode: the menu's single character
    as_typed,         // the word unchanged
    integer,          // the word's integer value
    tenfold_integer,  // ten times the word's integer value, wrapping around
    bonus,            // the word's real value minus 1, two decimals
};

// The encoding of `key`; none when a run writes no such key.
std::optional<Encoding> encoding_of(std::string_view key);

// The value a run writes for the answer `word`, by the record writers the
// dialogue itself uses.
std::string encoded_value(Encoding encoding, std::string_view word);

}  // namespace qelini
