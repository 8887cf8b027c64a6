#pragma once

#include <array>
#include <string>

namespace qelini {

// A positive finite double as decimal digits and an exponent:
// value ~= d0.d1d2...d16 x 10^exponent. Both number formats of the program
// start from this 17-significant-digit form and round it further, rather
// than rounding the exact binary value.
class DecimalDigits {
public:
    static constexpr int size = 17;

    // Rounds `magnitude` to 17 significant digits, a value exactly halfway
    // between two candidates going to the larger magnitude. `magnitude` must
    // be finite and greater than 0.
    explicit DecimalDigits(double magnitude);

    // Keeps the first `keep` significant digits, raising the last kept digit
    // when the first dropped one is 5 or more and carrying through nines
    // (which may add a digit in front: the exponent then grows by one).
    // `keep` may be 0 or negative: the value then rounds to one unit of the
    // place just above the leading digit, or to zero.
    void round_to(int keep);

    bool is_zero() const { return zero_; }
    int exponent() const { return exponent_; }

    // The digit at `index` counted from the leading one, as a character;
    // '0' past the 17th and before the leading one.
    char digit(int index) const;

    // Appends "." and the digits from `first` up to, not including, `last`;
    // with `trim`, trailing zeros are left out, and the point with them when
    // no digit is left.
    void append_fraction(std::string& text, int first, int last, bool trim) const;

    // Appends the value in fixed notation: its integer digits ("0" when it is
    // below 1), then the fraction up to, not including, the digit `last`.
    void append_fixed(std::string& text, int last, bool trim) const;

private:
    std::array<unsigned char, size> digits_{};  // each 0..9, digits_[0] != 0 unless zero_
    int exponent_ = 0;
    bool zero_ = false;
};

// How both number formats write a value that is not finite: "inf", "-inf" or
// "nan".
std::string non_finite_text(double value);

}  // namespace qelini
