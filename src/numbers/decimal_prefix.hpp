#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qelini {

// The integer at the start of `text`: leading whitespace, an optional sign,
// then decimal digits up to the first non-digit; no digits give 0. Overflow
// wraps around modulo 2^32 into a signed 32-bit result.
std::int32_t integer_prefix(std::string_view text);

// The floating-point number at the start of `text`: leading whitespace, an
// optional sign, digits with an optional '.' and fraction, then an optional
// exponent introduced by e, E, d or D. Reading stops at the first character
// that does not fit. Infinity and NaN names and hexadecimal are not numbers
// here; text that begins with no number gives 0.0. Too large a magnitude
// gives an infinity, too small a zero.
double floating_prefix(std::string_view text);

}  // namespace qelini

namespace qelini {

// Whether all of `text` is a number of that kind, as the readers above take
// it, with nothing before or after it.
bool is_whole_integer(std::string_view text);
bool is_whole_real(std::string_view text);

// The integer at the start of `text` as the reader above takes it, but
// without wrapping around: its sign and digits, leading zeros dropped ("0"
// when there are none or all are zero).
std::string integer_prefix_text(std::string_view text);

}  // namespace qelini
