#pragma once

#include <cstddef>
#include <string>

namespace qelini::testing {

// The exact line on standard error when input that no admin's answers could
// be stops the dialogue, for each thing that can be seen.
inline std::string stop_message(const std::string& seen) {
    return "qelini: input ended before the dialogue was complete (" + seen +
           "); qel.ini holds only the answers given so far\n";
}

// A NUL byte reached at `byte` of standard input, counted from 1.
inline std::string nul_at(std::size_t byte) {
    return stop_message("standard input holds a NUL byte at byte " + std::to_string(byte) + ", which no answer holds");
}

// Said before the stop when a NUL byte among the first four bytes of the
// input, with a byte that is no NUL beside it, ended it.
inline const std::string looks_like_utf16 =
    "qelini: the answers look like UTF-16 text, two bytes to a character; save them as plain text (ASCII or UTF-8) "
    "instead\n";

// The answer beginning at `byte` runs on past 64 KiB after its first 255.
inline std::string runs_on_from(std::size_t byte) {
    return stop_message("the answer that begins at byte " + std::to_string(byte) +
                        " of standard input goes on for more than 65536 bytes after its first 255, "
                        "which no answer does");
}

// The blanks beginning at `byte` run on past 64 KiB while a question waits.
inline std::string blanks_from(std::size_t byte) {
    return stop_message("the blank bytes that begin at byte " + std::to_string(byte) +
                        " of standard input go on for more than 65536 bytes while a question waits for its answer, "
                        "which no admin types");
}

// The same line as --check says it: it writes no qel.ini to speak of.
inline std::string as_check_says(std::string line) {
    const std::string claim = "; qel.ini holds only the answers given so far";
    if (const std::size_t at = line.find(claim); at != std::string::npos) {
        line.erase(at, claim.size());
    }
    return line;
}

inline const std::string passes_rejected =
    stop_message("the own lag-adjustment values were rejected 100 times, which no admin does");

}  // namespace qelini::testing
