// The shared 17-significant-digit form against the C library's own exact
// decimal expansion (printf), over random doubles and over exact ties at the
// 18th digit of every scale there is.
#include "numbers/decimal_digits.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace qelini {
namespace {

// The 17 digits and the exponent as "d.dddddddddddddddde+X".
std::string form_of(double magnitude) {
    const DecimalDigits decimal(magnitude);
    std::string text(1, decimal.digit(0));
    text += '.';
    for (int i = 1; i < DecimalDigits::size; ++i) {
        text += decimal.digit(i);
    }
    return text + "e" + (decimal.exponent() < 0 ? "-" : "+") + std::to_string(std::abs(decimal.exponent()));
}

// printf's digits (`digits` significant ones) and its exponent, in form_of's
// spelling of the exponent.
std::string printed(double magnitude, int digits) {
    char text[1024];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, magnitude);
    std::string s(text);
    const std::size_t e = s.find('e');
    return s.substr(0, e + 2) + std::to_string(std::atoi(s.c_str() + e + 2));
}

// `text` ("d.ddd...e+X") with one added to its last digit, carrying through
// nines; a carry out of the first digit gives 1.000... and the next exponent.
std::string one_up(std::string text) {
    const std::size_t e = text.find('e');
    std::size_t i = e;
    while (i-- > 0) {
        if (text[i] == '.') {
            continue;
        }
        if (text[i] != '9') {
            ++text[i];
            return text;
        }
        text[i] = '0';
    }
    text[0] = '1';
    const int exponent = std::atoi(text.c_str() + e + 1) + 1;
    return text.substr(0, e + 1) + (exponent < 0 ? "-" : "+") + std::to_string(std::abs(exponent));
}

// The rule itself, on printf's expansion to `exact_digits` significant digits:
// 17 of them, up when the 18th is 5 or more. No double has more than 767
// significant digits; a tie has 18, and 40 decide the 18th of its neighbours,
// which lie a whole unit of the last binary place away.
std::string rounded_half_up(double magnitude, int exact_digits = 780) {
    const std::string exact = printed(magnitude, exact_digits);
    const std::size_t e = exact.find('e');
    const std::string kept = exact.substr(0, 18) + exact.substr(e);
    return exact[18] >= '5' ? one_up(kept) : kept;
}

TEST(DecimalDigits, RandomDoublesRoundHalfUpAtTheSeventeenthDigit) {
    // Random bit patterns of positive finite doubles, subnormal ones among
    // them, and now and then an exact tie (they lie between 1e-8 and 1e16).
    std::mt19937_64 random(20261224);
    for (int n = 0; n < 30000; ++n) {
        const double value = std::bit_cast<double>(random() >> 1);
        if (!std::isfinite(value) || value == 0.0) {
            continue;
        }
        ASSERT_EQ(form_of(value), rounded_half_up(value)) << "bits " << std::bit_cast<std::uint64_t>(value);
    }
}

TEST(DecimalDigits, ExactTiesAtTheEighteenthDigitGoUpAndTheirNeighboursRoundToNearest) {
    // m * 2^-j with m odd is m * 5^j * 10^-j exactly: a tie when m * 5^j has
    // 18 digits. For each j with such an m below 2^53, the smallest and
    // largest m and random ones between, and the doubles next to each.
    std::mt19937_64 random(26);
    int ties = 0;
    for (int j = 1; j <= 30; ++j) {
        const double five_to_j = std::pow(5.0, j);
        const auto low = static_cast<std::uint64_t>(std::ceil(1e17 / five_to_j)) | 1;
        auto high = static_cast<std::uint64_t>(std::floor(1e18 / five_to_j));
        high = std::min<std::uint64_t>(high, (std::uint64_t{1} << 53) - 1);
        if (high % 2 == 0) {
            --high;
        }
        if (low > high) {
            continue;
        }
        std::uniform_int_distribution<std::uint64_t> between(low / 2, high / 2);
        std::vector<std::uint64_t> odd = {low, high};
        for (int n = 0; n < 2000; ++n) {
            odd.push_back(between(random) * 2 + 1);
        }
        for (const std::uint64_t m : odd) {
            const double tie = std::ldexp(static_cast<double>(m), -j);
            const std::string exact = printed(tie, 40);
            if (exact[18] != '5' || exact.substr(19, 22) != std::string(22, '0')) {
                continue;  // the bounds above are rounded: not 18 digits
            }
            ++ties;
            SCOPED_TRACE("m " + std::to_string(m) + ", j " + std::to_string(j) + ": " + exact);
            ASSERT_EQ(form_of(tie), rounded_half_up(tie, 40));
            ASSERT_EQ(form_of(std::nextafter(tie, 0.0)), rounded_half_up(std::nextafter(tie, 0.0), 40));
            ASSERT_EQ(form_of(std::nextafter(tie, 1e300)), rounded_half_up(std::nextafter(tie, 1e300), 40));
        }
    }
    EXPECT_GT(ties, 20000) << "ties of every scale were made";
}

}  // namespace
}  // namespace qelini
