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

// The exact sum of two decimal numbers of that form, in fixed notation
// without trailing zeros after the point ("1", "-0.5", "0"). Empty when
// either is not of that form, or when the sum spans more places than any
// double's exact value does by far.
std::string decimal_sum(std::string_view a, std::string_view b);

// Whether `written` is the number `typed` less 1 as two decimals show it: no
// further from it than half a hundredth, so that a tie may go either way.
// Both are of the form above.
bool is_less_one_to_two_decimals(std::string_view typed, std::string_view written);

}  // namespace qelini
