#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qelini {

// The values a record can carry, each computed from the answer word.

// Integer records: the word's decimal prefix, wrapped to 32 bits.
std::int32_t integer_value(std::string_view word);

// The timeout record holds tenths of a second: the integer value times ten,
// with the same 32-bit wrap-around.
std::int32_t tenfold_integer_value(std::string_view word);

// Bonus records: the word's floating-point prefix minus 1.0.
double bonus_value(std::string_view word);

// Fixed-point text with exactly two decimals. The decimals are found on the
// value's 17-significant-digit form, a first dropped digit of 5 or more
// raising the magnitude (0.125 -> "0.13", -0.125 -> "-0.13"). Non-finite
// values are written "inf", "-inf" and "nan".
std::string two_decimals(double value);

// Decimal text of a signed 32-bit integer.
std::string decimal_text(std::int32_t value);

}  // namespace qelini
