#include "settings/value_encodings.hpp"

#include <charconv>
#include <cmath>

#include "settings/decimal_digits.hpp"
#include "settings/decimal_prefix.hpp"

namespace qelini {

std::int32_t integer_value(std::string_view word) { return integer_prefix(word); }

std::int32_t tenfold_integer_value(std::string_view word) {
    const auto wrapped = static_cast<std::uint32_t>(integer_prefix(word)) * 10U;
    return static_cast<std::int32_t>(wrapped);
}

double bonus_value(std::string_view word) { return floating_prefix(word) - 1.0; }

std::string two_decimals(double value) {
    if (!std::isfinite(value)) {
        return non_finite_text(value);
    }
    std::string text = std::signbit(value) ? "-" : "";
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0) {
        return text + "0.00";
    }
    DecimalDigits decimal = seventeen_digits(magnitude);

    // Digits from the leading one down to the hundredths; those past the 17th
    // significant digit are zeros.
    const int wanted = decimal.exponent + 3;
    if (wanted <= 0) {
        // Below a hundredth. Only a leading digit right at the thousandths
        // place can round up to 0.01.
        const bool round_up = wanted == 0 && decimal.digits[0] >= 5;
        return text + (round_up ? "0.01" : "0.00");
    }
    int exponent = decimal.exponent;
    if (wanted < 17 && round_half_up(decimal.digits.data(), 17, wanted)) {
        ++exponent;
    }
    const int integer_digits = exponent + 1;
    auto digit_at = [&](int index) -> char {
        // index counts from the leading digit; missing ones are zeros.
        return index >= 0 && index < 17 ? static_cast<char>('0' + decimal.digits[static_cast<std::size_t>(index)])
                                        : '0';
    };
    if (integer_digits <= 0) {
        text += '0';
    } else {
        for (int i = 0; i < integer_digits; ++i) {
            text += digit_at(i);
        }
    }
    text += '.';
    text += digit_at(integer_digits);
    text += digit_at(integer_digits + 1);
    return text;
}

std::string decimal_text(std::int32_t value) {
    char text[16];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return {text, written.ptr};
}

}  // namespace qelini
