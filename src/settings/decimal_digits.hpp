#pragma once

#include <array>
#include <string>

namespace qelini {

// A positive finite double as 17 significant decimal digits:
// value ~= d0.d1d2...d16 x 10^exponent. Both number formats of the program
// round from this form rather than from the exact binary value.
struct DecimalDigits {
    std::array<unsigned char, 17> digits{};  // each 0..9, digits[0] != 0
    int exponent = 0;
};

// Rounds to 17 significant digits, a value exactly halfway between two
// candidates going to the larger magnitude. `magnitude` must be finite and > 0.
DecimalDigits seventeen_digits(double magnitude);

// Rounds a digit string in place to its first `keep` digits, raising the last
// kept digit when the first dropped one is 5 or more. Returns true when the
// carry ran through every kept digit (all nines), in which case the kept
// digits are now 1 followed by zeros and the caller adds one to the exponent.
// `keep` must lie in 1..size.
bool round_half_up(unsigned char* digits, int size, int keep);

// How both number formats write a value that is not finite: "inf", "-inf" or
// "nan".
std::string non_finite_text(double value);

}  // namespace qelini
