#pragma once

#include <string_view>

namespace qelini {

// Whether two decimal numbers, each all of its text in the form the
// floating-point reader takes (an optional sign, digits with an optional
// '.', an optional exponent after e, E, d or D), are the same number
// exactly; zeros of either sign are the same. False when either is not of
// that form.
bool same_decimal_value(std::string_view a, std::string_view b);

// Whether the double `read` that the whole real `typed` was read as is the
// number typed: the double's exact value, or the shortest text that reads
// back as it (0.1 is read as 0.1; 99999999999999999999, with more digits
// than a double holds, as 1e+20; 1e-999 as 0).
bool read_as_typed(std::string_view typed, double read);

}  // namespace qelini
