#pragma once

#include <string>

namespace qelini {

// How the adjustment preview writes a number: general notation with six
// significant digits, rounded on the value's 17-significant-digit form with
// halfway cases away from zero; trailing zeros and a bare decimal point are
// dropped; exponent notation only for a rounded decimal exponent below -4 or
// of 6 and more, the exponent always with its sign and three digits
// (1e+006, 1.5e-005). Non-finite values are written "inf", "-inf", "nan".
std::string preview_number(double value);

}  // namespace qelini
