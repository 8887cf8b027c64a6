#include "system/signals.hpp"

namespace qelini::os {

// A console window closed ends the process; there is nothing to prepare.
void prepare_signals() {}

bool hang_up_received() { return false; }

}  // namespace qelini::os
