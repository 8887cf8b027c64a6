/*
 * Tells a terminal by isatty, which gives 0 for a closed descriptor too.
 */
#include <unistd.h>

#include "system/terminal.hpp"

namespace qelini::os {

bool is_terminal(int descriptor) { return isatty(descriptor) == 1; }

}  // namespace qelini::os
