#pragma once

#include <string>

namespace qelini {

// The current directory as the messages name it: its full path, quoted as
// answers are when it holds control or non-ASCII bytes (a directory name can
// hold a line break), or "the current directory" when its path cannot be
// found.
std::string current_directory_shown();

}  // namespace qelini
