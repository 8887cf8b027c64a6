#pragma once

// The name under /proc of a descriptor of this process: opening it reaches
// the very file the descriptor is open on, whatever its names lead to now.

#include <string>

namespace qelini::os {

inline std::string descriptor_path(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

}  // namespace qelini::os
