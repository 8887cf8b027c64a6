#include "numbers/two_decimals.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "memory_file.hpp"
#include "settings/records.hpp"
#include "settings/settings_file.hpp"
#include "system/descriptors.hpp"

namespace qelini {
namespace {

struct TwoDecimalCase {
    double value;
    std::string expected;
};

TEST(TwoDecimals, RoundsHalfUpOnSeventeenDigits) {
    const TwoDecimalCase cases[] = {
        {0.0, "0.00"},
        {0.125, "0.13"},
        {-0.125, "-0.13"},
        {0.375, "0.38"},
        {2.5, "2.50"},
        {0.005, "0.01"},  // 5.0000000000000001e-3 at 17 digits
        {0.0049, "0.00"},
        {0.05, "0.05"},
        // Below 0.1 the hundredths are the leading digit, rounded on the next.
        {0.04, "0.04"},
        {-0.0149, "-0.01"},
        {0.0449, "0.04"},
        {0.0951, "0.10"},
        {9.995, "9.99"},  // 9.9949999999999992 at 17 digits
        {99.995, "100.00"},
        {0.999, "1.00"},
        {1e-300, "0.00"},
        {-1e-300, "-0.00"},
        {123456.785, "123456.79"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        // Digits after the 17th significant one are written as zeros.
        {1e22, "10000000000000000000000.00"},
        {123456789012345678.0, "123456789012345680.00"},
        // Exactly halfway at the 18th digit (1000000000000000.25): the
        // 17-digit form itself rounds up.
        {1000000000000000.25, "1000000000000000.30"},
        {1000000000000000.75, "1000000000000000.80"},
        // The same at the 18th digit of a value that begins with a 9: its
        // 18 digits are the largest such ties there are.
        {900000000000000.125, "900000000000000.13"},
        {999999999999999.875, "999999999999999.88"},
        // 19 digits ending in 5 are no tie at the 17th: the 17 digits stand.
        {1000000000000000.125, "1000000000000000.10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(two_decimals(c.value), c.expected) << "value: " << c.value;
    }
}

TEST(TwoDecimals, LargestDoubleHasAllItsDigits) {
    const std::string text = two_decimals(std::numeric_limits<double>::max());
    EXPECT_EQ(text, "17976931348623157" + std::string(292, '0') + ".00");
}

// Through the real settings file: each record is the key, a space, the value
// and the platform's line end.
TEST(Records, EachEncodingWritesKeySpaceValue) {
    const testing::MemoryFile file;
    {
        SettingsFile settings(file.descriptor());
        write_integer(settings, "a", 0);
        write_integer(settings, "b", -30);
        write_integer(settings, "c", std::numeric_limits<std::int32_t>::min());
        write_integer(settings, "d", std::numeric_limits<std::int32_t>::max());
        write_as_typed(settings, "e", "50%s");
        write_preset_digit(settings, "f", '2');
        write_real(settings, "g", -0.125);
        std::string reason;
        ASSERT_TRUE(settings.close(reason)) << reason;
    }
    const std::string end(os::line_end);
    EXPECT_EQ(file.bytes(), "a 0" + end + "b -30" + end + "c -2147483648" + end + "d 2147483647" + end + "e 50%s" +
                                end + "f 2" + end + "g -0.13" + end);
}

}  // namespace
}  // namespace qelini
