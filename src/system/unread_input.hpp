#pragma once

#include <cstddef>
#include <string>

namespace qelini::os {

// Up to `limit` bytes of what follows the current offset of `descriptor`,
// appended to `rest`, read without moving that offset and without waiting:
// only a regular file can show them so. Returns how many were read (0 at
// the end of the file), or -1, with `rest` as it was,
// when the rest cannot be seen this way (a terminal, a pipe, a failure), so
// that nothing is taken from an input that another reader may still need.
long unread_input(int descriptor, std::string& rest, std::size_t limit);

}  // namespace qelini::os
