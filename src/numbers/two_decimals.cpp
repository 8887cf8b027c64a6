/*
 * Rounds a double to hundredths through DecimalDigits, after setting aside non-finite values and
 * zero, which that class does not take.
 */
#include "numbers/two_decimals.hpp"

#include <cmath>

#include "numbers/decimal_digits.hpp"

namespace qelini {

std::string two_decimals(double value) {
    if (!std::isfinite(value)) {
        return non_finite_text(value);
    }
    std::string text = std::signbit(value) ? "-" : "";
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0) {
        return text + "0.00";
    }
    DecimalDigits decimal(magnitude);
    // The hundredths are the digit at index exponent + 2.
    decimal.round_to(decimal.exponent() + 3);
    if (decimal.is_zero()) {
        return text + "0.00";
    }
    // The exponent is read again, since rounding may have raised it: 9.999 becomes 10.00.
    decimal.append_fixed(text, decimal.exponent() + 3, false);
    return text;
}

}  // namespace qelini
