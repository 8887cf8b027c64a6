#pragma once

#include "dialogue/dialogue_state.hpp"

namespace qelini {

// Shows how an adjustment of 1 + bonus is reached along a quarter sine wave
// as the delta ping grows from 0 towards max_delta_ping, in steps of a tenth
// of the maximum (at least 1). Only the heading when the maximum is not
// positive.
void show_adjustment_table(DialogueState& state, float bonus);

}  // namespace qelini
