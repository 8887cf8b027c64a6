/*
 * Holds preview_number to exact texts for a table of doubles, run through by a single test. The
 * values sit mostly at the borders where the text changes form: the sixth significant digit, the
 * switch between fixed and exponent notation just below 0.0001 and at 1e+006, and the largest,
 * smallest and non-finite doubles.
 */
#include "numbers/preview_number.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace qelini {
namespace {

struct Case {
    double value;
    std::string expected;
};

TEST(PreviewNumber, GeneralNotationWithSixDigitsAndThreeDigitExponents) {
    // Rounding comes before the choice of notation: 999999.5 carries to 1000000, which has seven
    // digits, and so is written 1e+006, while 999999.4 stays fixed. A tie to even would turn
    // 1000005 into 1e+006.
    const Case cases[] = {
        {0.0, "0"},
        {100.0, "100"},
        {0.15707963705062866, "0.15708"},
        {1.0391086, "1.03911"},
        {1.5707963705062866, "1.5708"},
        {1.0, "1"},
        {1.25, "1.25"},
        {-0.975377, "-0.975377"},
        {1e6, "1e+006"},
        {1000005.0, "1.00001e+006"},  // halfway at six digits: away from zero
        {0.000015, "1.5e-005"},
        {999999.0, "999999"},
        {999999.5, "1e+006"},  // the carry makes a new digit
        {999999.4, "999999"},
        {-999999.5, "-1e+006"},
        {9.999995, "10"},  // 9.9999950000000002 at 17 digits
        {9.9999949, "9.99999"},
        {0.0001, "0.0001"},
        {0.00001, "1e-005"},
        {0.000099999, "9.9999e-005"},
        {0.0000999995, "9.99995e-005"},  // 9.9999499999999997e-5 at 17 digits
        {0.0000999999999, "0.0001"},     // rounds into 1e-4, which is written fixed
        {100000.0, "100000"},
        {123456.5, "123457"},
        {1e5 + 0.25, "100000"},
        {1.5e-7, "1.5e-007"},
        {-2.5e10, "-2.5e+010"},
        {1e100, "1e+100"},
        {1.7976931348623157e308, "1.79769e+308"},
        {4.9406564584124654e-324, "4.94066e-324"},
        {0.5, "0.5"},
        {2.5, "2.5"},
        {0.1234565, "0.123457"},  // 0.12345650000000000 at 17 digits: up
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preview_number(c.value), c.expected) << "value: " << c.value;
    }
}

}  // namespace
}  // namespace qelini
