#pragma once

#include <string>

namespace qelini::os {

// The current directory's path: 0, or the errno of the failure.
int current_directory(std::string& path);

}  // namespace qelini::os
