#pragma once

// What a file's status says, as far as the copy needs to know: for callers
// that have just taken the status themselves.

#include <sys/stat.h>

#include "system/directory_files.hpp"

namespace qelini::os {

FileFacts facts_from(const struct stat& status);

}  // namespace qelini::os
