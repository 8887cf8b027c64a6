#pragma once

// Opening a name relative to a directory descriptor, as every opening of the
// program does.

#include <sys/types.h>

#include "system/unique_descriptor.hpp"

namespace qelini::os {

// A descriptor above the standard ones, so that a file never stands in for a
// closed standard stream; -1 with errno when none is left.
int above_standard(int descriptor);

// openat with O_CLOEXEC, above the standard descriptors.
UniqueDescriptor open_at(int directory, const char* name, int flags, mode_t mode = 0);

}  // namespace qelini::os
