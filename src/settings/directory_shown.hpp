#pragma once

#include <string>

namespace qelini {

// The current directory as the messages name it: its full path, shown as
// every name is (shown_name: quoted when it holds a space, a quote, a
// backslash or a byte that is not printable ASCII; a directory name can hold
// a line break), or "the current directory" when its path cannot be found.
std::string current_directory_shown();

}  // namespace qelini
