/*
 * Builds the InputEnded values that stop the dialogue, each with a sentence made from the limits
 * themselves, so that the wording follows when a limit changes.
 */
#include "dialogue/input_limits.hpp"

#include <string>

#include "dialogue/dialogue_state.hpp"
#include "settings/limits.hpp"

namespace qelini {

InputEnded nul_byte_reached(std::uint64_t position) {
    // The position is also handed on as a number, since note_slip_at_nul compares it with its
    // reach of 4 bytes; the other ends give a reason alone.
    return {"standard input holds a NUL byte at byte " + std::to_string(position) + ", which no answer holds",
            position};
}

InputEnded answer_runs_on(std::uint64_t position) {
    return {"the answer that begins at byte " + std::to_string(position) + " of standard input goes on for more than " +
            std::to_string(longest_skipped_rest) + " bytes after its first " + std::to_string(AnswerWord::capacity) +
            ", which no answer does"};
}

InputEnded blanks_run_on(std::uint64_t position) {
    return {"the blank bytes that begin at byte " + std::to_string(position) +
            " of standard input go on for more than " + std::to_string(longest_blank_run) +
            " bytes while a question waits for its answer, which no admin types"};
}

InputEnded passes_all_rejected() {
    return {"the own lag-adjustment values were rejected " + std::to_string(most_custom_passes) +
            " times, which no admin does"};
}

}  // namespace qelini
