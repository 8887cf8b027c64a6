/*
 * Writes a double in short general notation. Non-finite values and zero are settled first, since
 * DecimalDigits takes only positive finite magnitudes, and the sign is written apart.
 */
#include "numbers/preview_number.hpp"

#include <cmath>
#include <cstdlib>

#include "numbers/decimal_digits.hpp"

namespace qelini {
namespace {

constexpr int significant_digits = 6;

// The exponent as the preview has always written it: its sign, then at least
// three digits.
void append_exponent(std::string& text, int exponent) {
    text += exponent < 0 ? "e-" : "e+";
    const int magnitude = std::abs(exponent);
    // A double's decimal exponent lies between -324 and 308, so three digits hold it.
    text += static_cast<char>('0' + magnitude / 100);
    text += static_cast<char>('0' + magnitude / 10 % 10);
    text += static_cast<char>('0' + magnitude % 10);
}

}  // namespace

std::string preview_number(double value) {
    if (!std::isfinite(value)) {
        return non_finite_text(value);
    }
    std::string text = std::signbit(value) ? "-" : "";
    if (value == 0.0) {
        return text + "0";
    }
    DecimalDigits decimal(std::fabs(value));
    decimal.round_to(significant_digits);
    // Read after the rounding, which may carry: 999999.5 becomes 1 with exponent 6 and so is
    // written 1e+006, not 1000000.
    const int exponent = decimal.exponent();
    if (exponent < -4 || exponent >= significant_digits) {
        text += decimal.digit(0);
        decimal.append_fraction(text, 1, significant_digits, true);
        append_exponent(text, exponent);
    } else {
        decimal.append_fixed(text, significant_digits, true);
    }
    return text;
}

}  // namespace qelini
