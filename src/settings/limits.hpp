#pragma once

// The program's limits, each said once.

#include <cstddef>

namespace qelini {

// The longest answer a question reads: the rest of a longer word is read,
// counted and dropped.
inline constexpr std::size_t longest_answer = 255;

// No settings file a run writes comes near this (the longest, with the pass
// limit, is about 120 KB); a larger qel.ini is not read back, copied or
// emptied.
inline constexpr std::size_t settings_size_limit = 1024 * 1024;

// The most custom passes a run makes: the dialogue ends when this many have
// been rejected, so the accepted pass of a complete run is this one at the
// latest. A file with more passes is not what a run wrote, and no answers
// are made for it.
inline constexpr std::size_t most_custom_passes = 100;

}  // namespace qelini
