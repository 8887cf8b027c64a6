#pragma once

#include <cstddef>
#include <cstdint>

#include "dialogue/console.hpp"

namespace qelini {

// Input that no admin's answers could be ends the dialogue where it is seen,
// as a failed read would: an endless stream (a device of zeros, a program
// that repeats one line) would otherwise hang the run or fill the disk with
// records. Each function gives the end, with what was seen, for the caller to
// throw.

// An answer word keeps its first bytes and skips the rest; a rest longer
// than this is no answer.
inline constexpr std::size_t longest_skipped_rest = 64 * 1024;

// Blanks in a row while a question waits for its answer: more than this is
// no admin's input (an endless stream of empty lines, as `yes ''` gives).
inline constexpr std::size_t longest_blank_run = 64 * 1024;

// A NUL byte reached at `position` (counted from 1) of standard input.
InputEnded nul_byte_reached(std::uint64_t position);

// The answer that begins at `position` of standard input goes on for more
// than longest_skipped_rest bytes after the ones the answer word keeps.
InputEnded answer_runs_on(std::uint64_t position);

// The blanks that begin at `position` of standard input went on for more than
// longest_blank_run bytes while a question waited for its answer.
InputEnded blanks_run_on(std::uint64_t position);

// The most_custom_passes-th pass of own values (limits.hpp) was rejected:
// the dialogue ends right after that rejection.
InputEnded passes_all_rejected();

}  // namespace qelini
