#pragma once

#include <string>

namespace qelini::testing {

// How every refusal to create qel.ini begins on standard error, the run
// directory shown as {dir}; the reason follows.
inline const std::string refused = "qelini: cannot create qel.ini in {dir}: ";

}  // namespace qelini::testing
