#pragma once

namespace qelini::os {

// Sets the signals up for a dialogue: a console reader that goes away or a
// file-size limit must not kill the run (both become write errors), and a
// hang-up ends the input like its end, so the answers read so far are kept.
void prepare_signals();

// Whether the terminal has hung up since prepare_signals().
bool hang_up_received();

}  // namespace qelini::os
