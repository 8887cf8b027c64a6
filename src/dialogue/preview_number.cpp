/*
 * Turns a double into short text of at most six significant digits. Non-finite values and zeros
 * leave early; any other is split into seventeen digits and an exponent, rounded to six, and laid
 * out in scientific, small-fraction or plain form by the rounded exponent.
 */
#include "dialogue/preview_number.hpp"

#include <cmath>
#include <cstdlib>

#include "settings/decimal_digits.hpp"

namespace qelini {
namespace {

constexpr int significant_digits = 6;

// Appends the first `count` digits without their trailing zeros.
void append_trimmed(std::string& text, const unsigned char* digits, int count) {
    while (count > 0 && digits[count - 1] == 0) {
        --count;
    }
    for (int i = 0; i < count; ++i) {
        text += static_cast<char>('0' + digits[i]);
    }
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
    DecimalDigits decimal = seventeen_digits(std::fabs(value));
    unsigned char* digits = decimal.digits.data();
    int exponent = decimal.exponent;
    // A carry out of the first digit moves the point: 999999.7 rounds to 1000000, so its exponent
    // goes from 5 to 6 and the scientific form is chosen, 1e+006.
    if (round_half_up(digits, 17, significant_digits)) {
        ++exponent;
    }

    if (exponent < -4 || exponent >= significant_digits) {
        text += static_cast<char>('0' + digits[0]);
        std::string fraction;
        append_trimmed(fraction, digits + 1, significant_digits - 1);
        if (!fraction.empty()) {
            text += '.';
            text += fraction;
        }
        text += exponent < 0 ? "e-" : "e+";
        const int magnitude = std::abs(exponent);
        text += static_cast<char>('0' + magnitude / 100);
        text += static_cast<char>('0' + magnitude / 10 % 10);
        text += static_cast<char>('0' + magnitude % 10);
        return text;
    }

    if (exponent < 0) {
        // 0.000ddd: leading zeros, then all six digits as fraction.
        text += "0";
        // An exponent of -3 gives two zeros here, as in 0.00123, and -1 gives none.
        std::string fraction(static_cast<std::size_t>(-exponent - 1), '0');
        append_trimmed(fraction, digits, significant_digits);
        text += '.';
        text += fraction;
        return text;
    }
    // The exponent is 0 to 5 here, so the count left for the fraction is never negative. Zeros
    // before the point are kept: 100 stays 100.
    const int integer_digits = exponent + 1;
    for (int i = 0; i < integer_digits; ++i) {
        text += static_cast<char>('0' + digits[i]);
    }
    std::string fraction;
    append_trimmed(fraction, digits + integer_digits, significant_digits - integer_digits);
    if (!fraction.empty()) {
        text += '.';
        text += fraction;
    }
    return text;
}

}  // namespace qelini
