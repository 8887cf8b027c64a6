#pragma once

#include "dialogue/dialogue_state.hpp"

namespace qelini {

// One pass of the own lag-adjustment values: the four questions, each
// writing its record as soon as it is answered, then the strength and
// resistance previews and the acceptance question, which may set
// `state.accepted`.
void run_custom_pass(DialogueState& state);

}  // namespace qelini
