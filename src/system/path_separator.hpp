#pragma once

// Whether a backslash separates the names of a path, as it does on Windows:
// there it is part of every directory's name and says nothing odd about it.

namespace qelini::os {

#if defined(_WIN32)
inline constexpr bool backslash_separates_names = true;
#else
inline constexpr bool backslash_separates_names = false;
#endif

}  // namespace qelini::os
