/*
 * Prints the adjustment table through an in-memory dialogue and compares the captured text with
 * lines written out in full. A helper sets the maximum in the dialogue's state, asks for the table
 * and hands back the output as lines, heading first. The edge cases check the line count before
 * they pick rows by index. A separate test covers the narrowing of a double to a float, the type
 * in which the table takes its bonus.
 */
#include "dialogue/preview_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "memory_dialogue.hpp"
#include "numbers/single_precision.hpp"

namespace qelini {
namespace {

// Element 0 is the heading, so row k of the table, counted from 0, is at index k + 1.
std::vector<std::string> table_lines(std::int32_t max_delta_ping, float bonus) {
    testing::MemoryDialogue dialogue;
    dialogue.state.max_delta_ping = max_delta_ping;
    show_adjustment_table(dialogue.state, bonus);
    std::vector<std::string> lines;
    // What the stream still buffers must reach the captured text before it is read, or the last
    // rows could be missing.
    dialogue.console.console.flush();
    const std::string& shown = dialogue.console.output.text;
    std::istringstream text(shown);
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    // getline gives the same lines with or without a final line end, so that character is checked
    // by itself.
    EXPECT_EQ(shown.back(), '\n') << "every line is ended";
    return lines;
}

const std::string heading = "PI/2 (90 degrees) is equal to 1.5708";

// A maximum of 1000 goes in steps of a tenth, 100, and the maximum itself gets no row. X is the
// delta ping over the maximum, times PI/2, and the adjustment is 1 plus the bonus times Sin(x). At
// 500 the sine is 0.707107, and 1 + 0.25 * 0.707107 shows as 1.17678.
TEST(AdjustmentTable, WorkedExampleOfATwentyFivePercentBonus) {
    const std::vector<std::string> expected = {
        heading,
        "Delta Ping is 0 - X is 0 - Sin(x) is 0 - Adjustment is 1",
        "Delta Ping is 100 - X is 0.15708 - Sin(x) is 0.156434 - Adjustment is 1.03911",
        "Delta Ping is 200 - X is 0.314159 - Sin(x) is 0.309017 - Adjustment is 1.07725",
        "Delta Ping is 300 - X is 0.471239 - Sin(x) is 0.453991 - Adjustment is 1.1135",
        "Delta Ping is 400 - X is 0.628319 - Sin(x) is 0.587785 - Adjustment is 1.14695",
        "Delta Ping is 500 - X is 0.785398 - Sin(x) is 0.707107 - Adjustment is 1.17678",
        "Delta Ping is 600 - X is 0.942478 - Sin(x) is 0.809017 - Adjustment is 1.20225",
        "Delta Ping is 700 - X is 1.09956 - Sin(x) is 0.891007 - Adjustment is 1.22275",
        "Delta Ping is 800 - X is 1.25664 - Sin(x) is 0.951057 - Adjustment is 1.23776",
        "Delta Ping is 900 - X is 1.41372 - Sin(x) is 0.987688 - Adjustment is 1.24692",
    };
    EXPECT_EQ(table_lines(1000, 0.25F), expected);
}

struct TableCase {
    std::int32_t max_delta_ping;
    float bonus;
    // The heading is not counted. Rows run while the delta ping is below the maximum: 1005 steps
    // by 100 from 0 to 1000, so 11 rows.
    std::size_t rows;
    std::string second_row;  // empty when not checked
    std::string last_row;    // empty when there are no rows
};

TEST(AdjustmentTable, RowsAndValuesAtTheEdges) {
    const float inf = std::numeric_limits<float>::infinity();
    // The largest maximum steps by 214748364 and its eleventh row is 2147483640; one more step
    // would not fit in 32 bits. A negative bonus is not held at zero: 1 - 2 * 0.9876883 shows as
    // -0.975377. From 1000000 on, the exponent is expected with three digits.
    const TableCase cases[] = {
        {.max_delta_ping = 0, .bonus = 0.25F, .rows = 0, .second_row = "", .last_row = ""},
        {.max_delta_ping = -5, .bonus = 0.25F, .rows = 0, .second_row = "", .last_row = ""},
        {.max_delta_ping = std::numeric_limits<std::int32_t>::min(),
         .bonus = 0.25F,
         .rows = 0,
         .second_row = "",
         .last_row = ""},
        {.max_delta_ping = 10,
         .bonus = 0.25F,
         .rows = 10,
         .second_row = "Delta Ping is 1 - X is 0.15708 - Sin(x) is 0.156434 - Adjustment is 1.03911",
         .last_row = "Delta Ping is 9 - X is 1.41372 - Sin(x) is 0.987688 - Adjustment is 1.24692"},
        {.max_delta_ping = 15,
         .bonus = 0.25F,
         .rows = 15,
         .second_row = "",
         .last_row = "Delta Ping is 14 - X is 1.46608 - Sin(x) is 0.994522 - Adjustment is 1.24863"},
        {.max_delta_ping = 1005,
         .bonus = 0.25F,
         .rows = 11,
         .second_row = "",
         .last_row = "Delta Ping is 1000 - X is 1.56298 - Sin(x) is 0.999969 - Adjustment is 1.24999"},
        {.max_delta_ping = 10'000'000,
         .bonus = 0.25F,
         .rows = 10,
         .second_row = "Delta Ping is 1e+006 - X is 0.15708 - Sin(x) is 0.156434 - Adjustment is 1.03911",
         .last_row = "Delta Ping is 9e+006 - X is 1.41372 - Sin(x) is 0.987688 - Adjustment is 1.24692"},
        {.max_delta_ping = 1'000'001,
         .bonus = 0.25F,
         .rows = 11,
         .second_row = "",
         .last_row = "Delta Ping is 1e+006 - X is 1.57079 - Sin(x) is 1 - Adjustment is 1.25"},
        {.max_delta_ping = 1000,
         .bonus = 0.0F,
         .rows = 10,
         .second_row = "Delta Ping is 100 - X is 0.15708 - Sin(x) is 0.156434 - Adjustment is 1",
         .last_row = "Delta Ping is 900 - X is 1.41372 - Sin(x) is 0.987688 - Adjustment is 1"},
        {.max_delta_ping = 1000,
         .bonus = -2.0F,
         .rows = 10,
         .second_row = "Delta Ping is 100 - X is 0.15708 - Sin(x) is 0.156434 - Adjustment is 0.687131",
         .last_row = "Delta Ping is 900 - X is 1.41372 - Sin(x) is 0.987688 - Adjustment is -0.975377"},
        {.max_delta_ping = 1000,
         .bonus = -1.0F,
         .rows = 10,
         .second_row = "Delta Ping is 100 - X is 0.15708 - Sin(x) is 0.156434 - Adjustment is 0.843566",
         .last_row = ""},
        // A maximum below 10 has no whole tenth: rows go in steps of 1.
        {.max_delta_ping = 1,
         .bonus = 0.25F,
         .rows = 1,
         .second_row = "",
         .last_row = "Delta Ping is 0 - X is 0 - Sin(x) is 0 - Adjustment is 1"},
        {.max_delta_ping = 9,
         .bonus = 0.25F,
         .rows = 9,
         .second_row = "",
         .last_row = "Delta Ping is 8 - X is 1.39626 - Sin(x) is 0.984808 - Adjustment is 1.2462"},
        {.max_delta_ping = 19,
         .bonus = 0.25F,
         .rows = 19,
         .second_row = "",
         .last_row = "Delta Ping is 18 - X is 1.48812 - Sin(x) is 0.996584 - Adjustment is 1.24915"},
        {.max_delta_ping = std::numeric_limits<std::int32_t>::max(),
         .bonus = 0.25F,
         .rows = 11,
         .second_row = "",
         .last_row = "Delta Ping is 2.14748e+009 - X is 1.5708 - Sin(x) is 1 - Adjustment is 1.25"},
        // Infinite bonuses: an infinite adjustment, and nan where 0 meets inf.
        {.max_delta_ping = 1000,
         .bonus = inf,
         .rows = 10,
         .second_row = "Delta Ping is 100 - X is 0.15708 - Sin(x) is 0.156434 - Adjustment is inf",
         .last_row = ""},
        {.max_delta_ping = 1000,
         .bonus = -inf,
         .rows = 10,
         .second_row = "Delta Ping is 100 - X is 0.15708 - Sin(x) is 0.156434 - Adjustment is -inf",
         .last_row = ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("max_delta_ping " + std::to_string(c.max_delta_ping) + ", bonus " + std::to_string(c.bonus));
        const auto lines = table_lines(c.max_delta_ping, c.bonus);
        // A wrong count ends the test here, because the indexes below rely on it.
        ASSERT_EQ(lines.size(), c.rows + 1);
        EXPECT_EQ(lines.front(), heading);
        if (c.rows == 0) {
            continue;
        }
        // rfind from position 0 matches only at the start, so this is a prefix check. The
        // adjustment stays open: 1 for a finite bonus, nan for an infinite one.
        EXPECT_EQ(lines[1].rfind("Delta Ping is 0 - X is 0 - Sin(x) is 0 - Adjustment is ", 0), 0U) << lines[1];
        if (!c.second_row.empty()) {
            EXPECT_EQ(lines[2], c.second_row);
        }
        if (!c.last_row.empty()) {
            EXPECT_EQ(lines.back(), c.last_row);
        }
    }
}

// Sin(x) is 0 in the first row, and infinity times 0 is nan, which adding 1 leaves as it is.
TEST(AdjustmentTable, ZeroRowOfAnInfiniteBonusIsNan) {
    const auto lines = table_lines(1000, std::numeric_limits<float>::infinity());
    EXPECT_EQ(lines[1], "Delta Ping is 0 - X is 0 - Sin(x) is 0 - Adjustment is nan");
}

// C++ leaves the plain conversion of a double beyond the float range undefined, so these cases
// need a rule of their own: rounding to nearest. The largest float is 2^128 - 2^104, and infinity
// begins half a step, 2^103, above it.
TEST(SinglePrecisionBonus, OutOfRangeBecomesInfinity) {
    const double largest = std::numeric_limits<float>::max();
    EXPECT_EQ(to_single_precision(0.25), 0.25F);
    EXPECT_EQ(to_single_precision(-1.0), -1.0F);
    EXPECT_EQ(to_single_precision(1e39), std::numeric_limits<float>::infinity());
    EXPECT_EQ(to_single_precision(-1e300), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(to_single_precision(std::numeric_limits<double>::infinity()), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(to_single_precision(std::numeric_limits<double>::quiet_NaN())));
    // Just above the largest float, but nearer to it than to infinity.
    EXPECT_EQ(to_single_precision(largest * (1 + 1e-9)), std::numeric_limits<float>::max());
    // The excess is about 3.4e29, well under the half step of about 1e31, so the negative side
    // stays finite too.
    EXPECT_EQ(to_single_precision(-largest * (1 + 1e-9)), -std::numeric_limits<float>::max());
    // Halfway and beyond rounds to infinity.
    EXPECT_EQ(to_single_precision(largest + std::ldexp(1.0, 103)), std::numeric_limits<float>::infinity());
    // The smallest positive float is about 1.4e-45, so this rounds to zero.
    EXPECT_EQ(to_single_precision(1e-50), 0.0F);
}

}  // namespace
}  // namespace qelini
