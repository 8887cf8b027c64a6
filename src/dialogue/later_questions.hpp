#pragma once

#include "dialogue/dialogue_state.hpp"

namespace qelini {

// The questions asked after the lag-adjustment values, on both paths, each
// writing its record as soon as it is answered. The driver asks them in the
// order they are declared here.
void ask_lagpeak(DialogueState& state);
void ask_lagtimeout(DialogueState& state);
void ask_lagbare(DialogueState& state);
void ask_qelsickremove(DialogueState& state);
void ask_lagpent(DialogueState& state);
void ask_lagsick(DialogueState& state);
void ask_qelmanageobservers(DialogueState& state);
void ask_laginvisible(DialogueState& state);
void ask_lagverbose(DialogueState& state);
void ask_lagslag(DialogueState& state);
void ask_lagsuicide(DialogueState& state);
void ask_noqelhelp(DialogueState& state);

}  // namespace qelini
