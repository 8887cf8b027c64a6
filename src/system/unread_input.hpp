#pragma once

#include <cstddef>

namespace qelini::os {

// Up to `size` bytes of what follows the current offset of `descriptor`, read
// without moving that offset and without waiting: only a regular file can
// show them so. Returns how many were read (0 at the end of the file), or -1
// when the rest cannot be seen this way (a terminal, a pipe, a failure), so
// that nothing is taken from an input that another reader may still need.
long unread_input(int descriptor, char* bytes, std::size_t size);

}  // namespace qelini::os
