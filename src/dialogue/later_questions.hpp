#pragma once

#include "dialogue/dialogue_state.hpp"

namespace qelini {

// The twelve questions asked after the lag-adjustment values, on both paths,
// in their fixed order, each writing its record as soon as it is answered.
void ask_later_questions(DialogueState& state);

}  // namespace qelini
