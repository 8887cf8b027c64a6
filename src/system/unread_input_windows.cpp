// On Windows the C runtime has no read at an offset: every _read, and
// ReadFile on a handle opened without overlapping, moves the file position,
// and a text-mode descriptor translates what it reads. The rest is not
// looked at; only what the console has already read counts.
#include "system/unread_input.hpp"

namespace qelini::os {

long unread_input(int, std::string&, std::size_t) { return -1; }

}  // namespace qelini::os
