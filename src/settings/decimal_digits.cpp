#include "settings/decimal_digits.hpp"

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

DecimalDigits seventeen_digits(double magnitude) {
    DecimalDigits result;
    // Exponent form with 16 decimals: "d.dddddddddddddddde+XX".
    char text[32];
    const auto written =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 16);
    const char* exponent_letter = std::find(text, written.ptr, 'e');
    int position = 0;
    for (const char* p = text; p != exponent_letter; ++p) {
        if (*p != '.') {
            result.digits[static_cast<std::size_t>(position++)] = static_cast<unsigned char>(*p - '0');
        }
    }
    const char* exponent_text = exponent_letter + 1;
    if (*exponent_text == '+') {
        ++exponent_text;  // from_chars takes a minus sign only
    }
    std::from_chars(exponent_text, written.ptr, result.exponent);

    // to_chars breaks exact ties towards an even last digit; ties go up here.
    // A tie on seventeen nines already went up (9 is odd) to 1.000...e(E+1), so
    // only the other ties need their digits replaced; their exponent stays.
    if (std::uint64_t halfway = halfway_digits(magnitude)) {
        halfway = halfway / 10 + 1;
        if (halfway < pow10_17) {
            for (int i = 16; i >= 0; --i) {
                result.digits[static_cast<std::size_t>(i)] =
                    static_cast<unsigned char>(halfway % 10);
                halfway /= 10;
            }
        }
    }
    return result;
}

bool round_half_up(unsigned char* digits, int size, int keep) {
    const bool round_up = keep < size && digits[keep] >= 5;
    for (int i = keep; i < size; ++i) {
        digits[i] = 0;
    }
    if (!round_up) {
        return false;
    }
    for (int i = keep - 1; i >= 0; --i) {
        if (digits[i] < 9) {
            ++digits[i];
            return false;
        }
        digits[i] = 0;
    }
    digits[0] = 1;
    return true;
}

std::string non_finite_text(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    return value < 0 ? "-inf" : "inf";
}

}  // namespace qelini
