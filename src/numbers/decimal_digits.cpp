#include "numbers/decimal_digits.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace qelini {
namespace {

constexpr std::uint64_t pow10_18 = 1'000'000'000'000'000'000ULL;
constexpr std::uint64_t pow10_17 = 100'000'000'000'000'000ULL;

// When the exact value of `magnitude` has exactly 18 significant digits and the
// last one is 5, it lies exactly halfway between two 17-digit candidates.
// Returns those 18 digits as an integer in that case, 0 otherwise.
//
// The exact decimal expansion of m * 2^-j (m odd, j >= 1) is m * 5^j scaled by
// 10^-j, and its last digit is 5. Integers (j <= 0) never end in a lone 5 at
// the 18th digit: 18-digit integers are far above 2^53, so they are even.
std::uint64_t halfway_digits(double magnitude) {
    int binary_exponent = 0;
    const double fraction = std::frexp(magnitude, &binary_exponent);  // [0.5, 1)
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    int scale = 53 - binary_exponent;  // magnitude == mantissa * 2^-scale
    const int trailing = std::countr_zero(mantissa);
    mantissa >>= trailing;
    scale -= trailing;
    if (scale < 1) {
        return 0;
    }
    std::uint64_t exact = mantissa;
    for (int i = 0; i < scale; ++i) {
        if (exact > (pow10_18 - 1) / 5) {
            return 0;  // more than 18 significant digits
        }
        exact *= 5;
    }
    return exact >= pow10_17 ? exact : 0;
}

}  // namespace

DecimalDigits::DecimalDigits(double magnitude) {
    // Exponent form with 16 decimals: "d.dddddddddddddddde+XX".
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, size - 1);
    const char* exponent_letter = std::find(text, written.ptr, 'e');
    std::size_t position = 0;
    for (const char* p = text; p != exponent_letter; ++p) {
        if (*p != '.') {
            digits_[position++] = static_cast<unsigned char>(*p - '0');
        }
    }
    const char* exponent_text = exponent_letter + 1;
    if (*exponent_text == '+') {
        ++exponent_text;  // from_chars takes a minus sign only
    }
    std::from_chars(exponent_text, written.ptr, exponent_);

    // to_chars breaks exact ties towards an even last digit; ties go up here.
    // A tie on seventeen nines already went up (9 is odd) to 1.000...e(E+1), so
    // only the other ties need their digits replaced; their exponent stays.
    if (std::uint64_t halfway = halfway_digits(magnitude)) {
        halfway = halfway / 10 + 1;
        if (halfway < pow10_17) {
            for (std::size_t i = size; i-- > 0;) {
                digits_[i] = static_cast<unsigned char>(halfway % 10);
                halfway /= 10;
            }
        }
    }
}

void DecimalDigits::round_to(int keep) {
    if (zero_ || keep >= size) {
        return;
    }
    if (keep < 0 || (keep == 0 && digits_[0] < 5)) {
        digits_.fill(0);
        zero_ = true;
        return;
    }
    const bool round_up = digits_[static_cast<std::size_t>(keep)] >= 5;
    std::fill(digits_.begin() + keep, digits_.end(), 0);
    if (!round_up) {
        return;
    }
    for (int i = keep - 1; i >= 0; --i) {
        auto& d = digits_[static_cast<std::size_t>(i)];
        if (d < 9) {
            ++d;
            return;
        }
        d = 0;
    }
    // Every kept digit was a nine (or none was kept): one more place in front.
    digits_[0] = 1;
    ++exponent_;
}

char DecimalDigits::digit(int index) const {
    return index >= 0 && index < size ? static_cast<char>('0' + digits_[static_cast<std::size_t>(index)]) : '0';
}

void DecimalDigits::append_fraction(std::string& text, int first, int last, bool trim) const {
    while (trim && last > first && digit(last - 1) == '0') {
        --last;
    }
    if (last <= first) {
        return;
    }
    text += '.';
    for (int i = first; i < last; ++i) {
        text += digit(i);
    }
}

void DecimalDigits::append_fixed(std::string& text, int last, bool trim) const {
    const int integer_digits = exponent_ + 1;
    if (integer_digits <= 0) {
        text += '0';
    }
    for (int i = 0; i < integer_digits; ++i) {
        text += digit(i);
    }
    append_fraction(text, integer_digits, last, trim);
}

std::string non_finite_text(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    return value < 0 ? "-inf" : "inf";
}

}  // namespace qelini
