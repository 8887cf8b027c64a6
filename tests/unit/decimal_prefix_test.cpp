/*
 * Pins down how a number is read from the start of a text, and how number texts are compared and
 * added as exact decimals. The prefix readers stop at the first character that does not fit and
 * give 0 when no digit was found, while the whole-number checks refuse a text with anything left
 * over. The DecimalValue tests work on the typed text itself, so they can tell a typed number from
 * the double it was read as. The tests share no state, so a row can be added to one table without
 * touching the others.
 */
#include "numbers/decimal_prefix.hpp"
#include "numbers/decimal_value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace qelini {
namespace {

struct IntegerCase {
    std::string text;
    std::int32_t expected;
};

// Leading whitespace is skipped, then one sign at most is taken, then digits up to the first other
// character. A second sign ends the number before it has a digit, so "+-1" is 0. Out-of-range
// values keep their low 32 bits, read as signed: 2147483648 is 2^31 and becomes the minimum, and
// -2147483649 plus 2^32 is 2147483647.
TEST(IntegerPrefix, TakesTheLeadingDecimalIntegerAndWrapsTo32Bits) {
    const IntegerCase cases[] = {
        {"0", 0},
        {"3", 3},
        {"1000ms", 1000},
        {"+42", 42},
        {"-7", -7},
        {"1x", 1},
        {"2.5", 2},
        {"0.9", 0},
        {"x", 0},
        {"", 0},
        {"-", 0},
        {"+-1", 0},
        {"--1", 0},
        {" \t\n\r\v\f12", 12},
        {"1 2", 1},
        {"007", 7},
        {"2147483647", 2147483647},
        {"2147483648", std::numeric_limits<std::int32_t>::min()},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"-2147483649", 2147483647},
        {"4294967295", -1},
        {"4294967296", 0},
        {"4294967297", 1},
        {"99999999999999999999", 1661992959},  // 10^20 - 1 modulo 2^32, as signed
        {"\xe2\x82\xac"
         "5",
         0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(integer_prefix(c.text), c.expected) << "text: " << c.text;
    }
}

// The number has 5001 digits, far beyond any built-in integer type, so it can be reduced only
// while its digits are being read.
TEST(IntegerPrefix, ManyThousandDigitsStillWrapWithoutOverflow) {
    // 10^5000 is divisible by 2^32, so its wrapped value is 0; 10^5000 + 7 is 7.
    const std::string power = "1" + std::string(5000, '0');
    EXPECT_EQ(integer_prefix(power), 0);
    // The last zero is replaced, not followed, by the 7, so the length stays at 5001 digits and
    // the value is 10^5000 + 7.
    EXPECT_EQ(integer_prefix(power.substr(0, power.size() - 1) + "7"), 7);
}

struct IntegerTextCase {
    std::string text;
    std::string expected;
};

// The sign survives only as a minus before a nonzero number: "+42" gives "42" and "-0" gives "0".
// Unlike the 32-bit reader, this one keeps the full magnitude: "-4294967296" stays as it is, where
// wrapping would give 0.
TEST(IntegerPrefixText, TheSignAndDigitsReadWithoutWrappingAndWithoutLeadingZeros) {
    const IntegerTextCase cases[] = {
        {"", "0"},
        {" \t\n", "0"},
        {"x", "0"},
        {"-", "0"},
        {"+", "0"},
        {"-x", "0"},
        {"5", "5"},
        {"0", "0"},
        {"-0", "0"},
        {"+000", "0"},
        {"007", "7"},
        {"-007x", "-7"},
        {"+42", "42"},
        {"  -12 3", "-12"},
        {"2.5", "2"},
        {"99999999999999999999", "99999999999999999999"},
        {"-4294967296", "-4294967296"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(integer_prefix_text(c.text), c.expected) << "text: " << c.text;
    }
}

// In this table a whole integer is also a whole real, but not the reverse: "5." and "2E-2" are
// real only.
struct WholeCase {
    std::string text;
    bool integer;
    bool real;
};

// These checks are stricter than the prefix readers. "1e" is refused here although the floating
// reader takes 1 from it, and " 1" is refused although the readers skip leading blanks. An
// exponent needs digits of its own, and so does the part before it, which is why ".e5" fails.
TEST(WholeNumber, NothingBeforeOrAfterTheNumberAndAtLeastOneDigit) {
    const WholeCase cases[] = {
        {"", false, false},    {"7", true, true},      {"-7", true, true},    {"+7", true, true},
        {"007", true, true},   {"-", false, false},    {"+", false, false},   {".", false, false},
        {"-.", false, false},  {"+.e1", false, false}, {".e5", false, false}, {"e5", false, false},
        {".5", false, true},   {"5.", false, true},    {"-.5", false, true},  {"1.5d1", false, true},
        {"2E-2", false, true}, {"1e+2", false, true},  {"1e", false, false},  {"1e+", false, false},
        {" 1", false, false},  {"1 ", false, false},   {"1x", false, false},  {"1.2.3", false, false},
        {"inf", false, false}, {"0x10", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_whole_integer(c.text), c.integer) << "text: " << c.text;
        EXPECT_EQ(is_whole_real(c.text), c.real) << "text: " << c.text;
    }
}

struct ViewCase {
    std::string text;
    // The cut falls where reading on would change the result: "1e+5" cut to 2 shows "1e", which is
    // 1 and not 100000, and "-5" cut to 0 is an empty view.
    std::size_t length;  // of the view at its start that is read
};

TEST(NumberReaders, AViewIsReadAsTheTextItShowsWhateverFollowsIt) {
    // Words reach the readers as views into a longer input: the characters
    // after the view are no part of the number.
    const ViewCase cases[] = {
        {"   7", 2}, {"-5", 0}, {"+5", 1}, {"12", 1}, {"1e5", 1}, {"1e+5", 2}, {"1d-5", 2}, {"1.5", 2}, {".5", 1},
    };
    for (const auto& c : cases) {
        // A view has no terminator at its end, so a reader that looks for one would run on into
        // the rest of c.text. The copy below ends exactly where the view does and serves as the
        // reference.
        const std::string_view view = std::string_view(c.text).substr(0, c.length);
        const std::string alone(view);
        SCOPED_TRACE("\"" + alone + "\" of \"" + c.text + "\"");
        EXPECT_EQ(integer_prefix(view), integer_prefix(alone));
        EXPECT_EQ(integer_prefix_text(view), integer_prefix_text(alone));
        EXPECT_EQ(floating_prefix(view), floating_prefix(alone));
        EXPECT_EQ(is_whole_integer(view), is_whole_integer(alone));
        EXPECT_EQ(is_whole_real(view), is_whole_real(alone));
    }
}

struct FloatingCase {
    std::string text;
    double expected;
};

// The comparison is exact, so the reader must give the same double as the compiler does for the
// literal. It does not tell -0.0 from 0.0, since the two compare equal. The letters d and D mark
// an exponent just as e and E do, and 1e-400 lies below the smallest subnormal double, hence 0.
TEST(FloatingPrefix, TakesTheLeadingDecimalNumber) {
    const FloatingCase cases[] = {
        {"1.25", 1.25},
        {"1", 1.0},
        {"-2.5", -2.5},
        {"+0.5", 0.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"-.25", -0.25},
        {"1.5d1", 15.0},
        {"1.5D1", 15.0},
        {"1.5e1", 15.0},
        {"2E-2", 0.02},
        {"1e+2x", 100.0},
        {"1e", 1.0},  // a letter without digits is not an exponent
        {"1e+", 1.0},
        {"1d-", 1.0},
        {"1.2.3", 1.2},
        {"1,5", 1.0},
        {"abc", 0.0},
        {"inf", 0.0},
        {"INF", 0.0},
        {"nan", 0.0},
        {"infinity", 0.0},
        {"0x1p3", 0.0},  // no hexadecimal: the 0 is read, the x
                         // stops it
        {"0x10", 0.0},
        {".", 0.0},
        {"-", 0.0},
        {"+.e1", 0.0},
        {"", 0.0},
        {"  \t1.5", 1.5},
        {"1.999", 1.999},
        {"0.1", 0.1},
        {"1e-400", 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(floating_prefix(c.text), c.expected) << "text: " << c.text;
    }
}

TEST(FloatingPrefix, OverflowGivesInfinityOfTheRightSign) {
    EXPECT_EQ(floating_prefix("1e999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(floating_prefix("-1d999"), -std::numeric_limits<double>::infinity());
    // An exponent of twenty nines does not fit in 64 bits. If it wrapped while being read, the
    // result could be an ordinary number, or the infinity and the zero could change places.
    EXPECT_EQ(floating_prefix("1e99999999999999999999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(floating_prefix("1e-99999999999999999999"), 0.0);
}

TEST(FloatingPrefix, LongMantissasAreReadWhole) {
    // More characters than fit any small buffer: 300 digits of 1s, then an
    // exponent that brings the value back near 1.1.
    const std::string ones(300, '1');
    // 300 ones are about 1.11 * 10^299, and the exponent -299 brings that back to 1.11. Losing
    // digits from the end of the mantissa would shift the result by powers of ten.
    // EXPECT_DOUBLE_EQ allows a few units in the last place.
    const double value = floating_prefix(ones + "d-299");
    EXPECT_DOUBLE_EQ(value, 1.1111111111111112);
    // The 1 stands at the 401st decimal, so the mantissa alone is 10^-401, which a double cannot
    // hold. The result is 1 only if the exponent is applied before anything is rounded to a
    // double.
    EXPECT_EQ(floating_prefix("0." + std::string(400, '0') + "1e401"), 1.0);
}

TEST(FloatingPrefix, NumbersOfEveryLengthAroundTheSmallBufferAreReadWhole) {
    // Each number is `length` characters long and its last character counts:
    // "0.", zeros, then "1", and the same with an exponent ending it.
    const auto power_of_ten = [](std::size_t exponent) {
        // The reference goes through a short text of its own, so the length under test plays no
        // part in it.
        return std::strtod(("1e-" + std::to_string(exponent)).c_str(), nullptr);
    };
    // The lengths run on both sides of 256 characters, so a limit that is off by one at that size
    // shows up.
    for (std::size_t length = 250; length <= 262; ++length) {
        // Two characters for "0.", length - 3 zeros and the 1 make up the length. The 1 is at
        // decimal place length - 2: for 250 there are 247 zeros and the value is 1e-248. Without
        // its last character the number would be 0.
        const std::string plain = "0." + std::string(length - 3, '0') + "1";
        EXPECT_EQ(floating_prefix(plain), power_of_ten(length - 2)) << "length " << length;
        EXPECT_EQ(floating_prefix(plain + "x1"), power_of_ten(length - 2)) << "length " << length;
        // The four characters "1d+3" leave room for length - 6 zeros, so the 1 is at place length
        // - 5 and the exponent raises it to 10^-(length - 8): for 250 that is 1e-242. Without the
        // final 3 the exponent would be ignored and the result a thousand times too small.
        const std::string with_exponent = "0." + std::string(length - 6, '0') + "1d+3";
        EXPECT_EQ(floating_prefix(with_exponent), power_of_ten(length - 8)) << "length " << length;
        EXPECT_EQ(floating_prefix(with_exponent + ".5e9"), power_of_ten(length - 8)) << "length " << length;
    }
}

// Two texts of one number are the same, whatever their form; a bonus is
// the number typed when its double is exactly that, or reads as its
// shortest text.
TEST(DecimalValue, OneNumberInEveryFormAndWhatADoubleHolds) {
    // The values are compared exactly, not as doubles: 1e-99999999999999999999 differs from 0
    // although a double would hold 0 for it. A text that is not a number as a whole equals nothing
    // here, so "1x" is not 1 and "" is not 0.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } pairs[] = {
        {"1000", "1e3", true},
        {"1000", "1E+3", true},
        {"1000", "1d3", true},
        {"001.2500", "1.25", true},
        {".5", "5e-1", true},
        {"5.", "5", true},
        {"-0", "0.0", true},
        {"+2", "2", true},
        {"1.25", "1.26", false},
        {"-1", "1", false},
        {"1e3", "1e4", false},
        {"1e99999999999999999999", "1e3", false},
        {"1e-99999999999999999999", "0", false},
        {".", "0", false},
        {"1e", "1", false},
        {"1x", "1", false},
        {"1D3", "1000", true},
        {"1x5", "1e5", false},
        {"", "0", false},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::string(pair.a) + " " + pair.b);
        EXPECT_EQ(same_decimal_value(pair.a, pair.b), pair.same);
        // Swapping the two texts must not change the answer.
        EXPECT_EQ(same_decimal_value(pair.b, pair.a), pair.same);
    }
    // 1.005 has no exact double but is the shortest text of the one it reads as, while
    // 1000000000000001.25 is held exactly although its shortest text differs. 4.9e-324 fails both
    // ways: it reads as the smallest subnormal, whose shortest text is 5e-324.
    const struct {
        const char* typed;
        bool as_typed;
    } reads[] = {
        {"0.1", true},
        {"1.005", true},
        {"1000000000000001.25", true},
        {"1e20", true},
        {"99999999999999999999", false},
        {"1.7976931348623158e308", false},
        {"1e-999", false},
        {"4.9e-324", false},
        {"1e999", false},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.typed);
        EXPECT_EQ(read_as_typed(read.typed, floating_prefix(read.typed)), read.as_typed);
    }
}

// Sums come out in plain notation, without an exponent or trailing zeros: 1.5e-3 + 2E1 is 20.0015.
// 10000000000000001 is above 2^53 and odd, so a sum made in doubles would miss it. Exponents of
// twenty digits give no sum, even where the number is tiny, and neither does a text that is not a
// number.
TEST(DecimalValue, SumsExactly) {
    const struct {
        const char* a;
        const char* b;
        const char* sum;  // empty: no sum
    } sums[] = {
        {"-0.00", "1", "1"},
        {"0.00", "1", "1"},
        {"-0.01", "1", "0.99"},
        {"-1.00", "1", "0"},
        {"-1.01", "1", "-0.01"},
        {"-1.50", "1", "-0.5"},
        {"0.25", "1", "1.25"},
        {"99.99", "1", "100.99"},
        {"0.75", "0.25", "1"},
        {"1.5", "-0.5", "1"},
        {"10000000000000000.00", "1", "10000000000000001"},
        {"1e16", "-1", "9999999999999999"},
        {"1e23", "-1e23", "0"},
        {"0.001", "-1", "-0.999"},
        {"1.5e-3", "+2E1", "20.0015"},
        {"1e-9", "0", "0.000000001"},
        {"1e99999999999999999999", "1", ""},
        {"1e-99999999999999999999", "1", ""},
        {"inf", "1", ""},
        {"1x", "1", ""},
    };
    for (const auto& sum : sums) {
        SCOPED_TRACE(std::string(sum.a) + " + " + sum.b);
        EXPECT_EQ(decimal_sum(sum.a, sum.b), sum.sum);
        EXPECT_EQ(decimal_sum(sum.b, sum.a), sum.sum);
    }
}

// Two decimals of the typed number less 1, either way at a tie, and nothing
// further off.
TEST(DecimalValue, TellsTheTypedNumberLessOneToTwoDecimals) {
    // The written text may lie at most 0.005 from the typed number less 1. For 1.005 the target is
    // 0.005, so both 0.00 and 0.01 pass, while 1.0051 is 0.0051 away from 0.00 and fails. Unlike a
    // prefix reader, the check does not take "1x" as 1 or 0, so neither 0.00 nor -1.00 matches it.
    const struct {
        const char* typed;
        const char* written;
        bool less_one;
    } pairs[] = {
        {"1.25", "0.25", true},
        {"1.005", "0.00", true},
        {"1.005", "0.01", true},
        {"1.0051", "0.00", false},
        {"0.996", "-0.00", true},
        {"0.994", "-0.00", false},
        {"0.1", "-0.90", true},
        {"-1", "-2.00", true},
        {"1e15", "999999999999999.00", true},
        {"1e16", "10000000000000000.00", false},
        {"1e16", "9999999999999999.00", true},
        {"-1e16", "-10000000000000000.00", false},
        {"1e23", "99999999999999992000000.00", false},
        {"1000000000000001.25", "1000000000000000.30", false},
        {"1000000000000001.25", "1000000000000000.25", true},
        {"1e99999999999999999999", "0.00", false},
        {"1x", "0.00", false},
        {"1x", "-1.00", false},
        {"1", "0.00x", false},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::string(pair.typed) + " " + pair.written);
        EXPECT_EQ(is_less_one_to_two_decimals(pair.typed, pair.written), pair.less_one);
    }
}

}  // namespace
}  // namespace qelini
