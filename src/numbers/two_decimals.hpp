#pragma once

#include <string>

namespace qelini {

// Fixed-point text with exactly two decimals. The decimals are found on the
// value's 17-significant-digit form, a first dropped digit of 5 or more
// raising the magnitude (0.125 -> "0.13", -0.125 -> "-0.13"); a negative
// value that rounds to zero keeps its sign ("-0.00"). Non-finite values are
// written "inf", "-inf" and "nan".
std::string two_decimals(double value);

}  // namespace qelini
