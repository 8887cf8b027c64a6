#pragma once

#include <string>

namespace qelini {

// The shortest decimal text that reads back as `value`, in fixed or in
// exponent notation, whichever is shorter (100, 1.25, 1e+300, inf).
std::string shortest_text(double value);

}  // namespace qelini
