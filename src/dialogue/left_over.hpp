#pragma once

#include <cstddef>

#include "dialogue/console.hpp"

namespace qelini {

// How much of the input after the last answer is looked at for words; the
// first word is followed beyond it.
constexpr std::size_t left_over_looked_at = std::size_t{1} << 20;

// After the last answer: when words follow it in what the console has read,
// or in the rest of a regular file, one note says how many and quotes the
// first (whole, or said to be cut), since a word too many in an answer file
// has shifted the answers after it. Nothing is read from a terminal or a
// pipe to find out.
void note_left_over_words(Console& console);

}  // namespace qelini
