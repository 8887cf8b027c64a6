#pragma once

// Whether a descriptor is a terminal: what is shown there is read by eyes,
// and a terminal acts on the control bytes it is sent.

namespace qelini::os {

// True when `descriptor` is open on a terminal (a console on Windows); false
// for a file, a pipe, a device that is no terminal, or a closed descriptor.
bool is_terminal(int descriptor);

}  // namespace qelini::os
