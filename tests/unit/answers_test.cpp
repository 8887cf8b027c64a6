// Answers given to the whole dialogue, and the records and texts they give.
#include <gtest/gtest.h>

#include <string>

#include "memory_dialogue.hpp"
#include "record_value.hpp"
#include "repetition.hpp"
#include "sample_answers.hpp"

namespace qelini {
namespace {

using testing::accepted_pass;
using testing::accepted_records;
using testing::answers_from;
using testing::count_of;
using testing::later_records;
using testing::rejected_pass;
using testing::run_in_memory;
using testing::value_of;
using testing::with_answer;

// The answers after the menu, and in a custom run after its passes too. The first of them is the
// one to lagpeak.
const std::string& preset_later = testing::later_answers;
// The later answers after the one to lagpeak.
const std::string after_lagpeak = answers_from(preset_later, 1);

TEST(Answers, RemoveModeChoosesTextsAndIsWrittenAsConverted) {
    struct Case {
        std::string answer;
        std::string written;
        bool removal;
    };
    // The answer is read as an integer up to the first character that cannot belong to one: 1x
    // gives 1, while x and 0.9 give 0. Values other than 0, -1 included, ask for removal, and the
    // integer is written, not the word typed.
    const Case cases[] = {
        {"0", "0", false}, {"1", "1", true},  {"2", "2", true},    {"-1", "-1", true},
        {"1x", "1", true}, {"x", "0", false}, {"0.9", "0", false},
    };
    const std::string out_of_action = "action once they unfreeze? (Example 4) : ";
    const std::string invulnerable = "sick players to have? (Example 10) : ";
    for (const auto& c : cases) {
        // Answers count from 0 with the menu choice, so 4 is the one to qelsickremove, after
        // lagpeak, lagtimeout and lagbare. The same later answers serve both branches.
        const auto run = run_in_memory(with_answer("1" + preset_later, 4, c.answer));
        SCOPED_TRACE("qelsickremove answer " + c.answer);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(value_of(run.records, "qelsickremove"), c.written);
        EXPECT_EQ(count_of(run.output, out_of_action), c.removal ? 1U : 0U);
        EXPECT_EQ(count_of(run.output, invulnerable), c.removal ? 0U : 1U);
        // Both questions share the words "wears off?", so the hint after them is part of the text
        // counted; it tells which of the two was shown.
        EXPECT_EQ(count_of(run.output, "wears off?\n(Try 1 second) : "), c.removal ? 1U : 0U);
        EXPECT_EQ(count_of(run.output, "wears off?\n(Example, 5 seconds) : "), c.removal ? 0U : 1U);
    }
}

TEST(Answers, TimeoutIsWrittenInTenthsOfTheIntegerValue) {
    // The fraction is dropped before the multiplication: 2.5 becomes 2 and is written as 20, not
    // 25. The last row passes the 32-bit range: 214748365 times 10 is 2147483650, which less
    // 4294967296 gives -2147483646.
    const std::pair<std::string, std::string> cases[] = {
        {"3", "30"}, {"2.5", "20"}, {"-3", "-30"}, {"x", "0"}, {"0.5", "0"}, {"214748365", "-2147483646"},
    };
    for (const auto& [answer, written] : cases) {
        const auto run = run_in_memory(with_answer("1" + preset_later, 2, answer));
        EXPECT_EQ(value_of(run.records, "lagtimeout"), written) << "answer " << answer;
    }
}

TEST(Answers, OnlyTheIntegerQuestionsConvert) {
    // The 3 for lagtimeout is written as 30 and the "on" for lagverbose becomes 0, while words
    // such as yes and 1.5 keep their text. The percent signs show that an answer is not used as a
    // format string.
    const auto run = run_in_memory("1 50% 3 %s%n 1 yes 1.5 -7 on on on on on\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.records,
              "gamemode 1\nlagpeak 50%\nlagtimeout 30\nlagbare %s%n\nqelsickremove 1\nlagpent yes\n"
              "lagsick 1.5\nqelmanageobservers -7\nlaginvisible on\nlagverbose 0\nlagslag on\n"
              "lagsuicide on\nnoqelhelp on\n");
}

TEST(Answers, MenuTakesOneCharacterAndLeavesTheRest) {
    // The 2 becomes the word for lagpeak, so the text goes on after lagpeak. With the whole of
    // preset_later here, the answers would shift by one question.
    const auto run = run_in_memory("12" + after_lagpeak);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(value_of(run.records, "gamemode"), "1");
    EXPECT_EQ(value_of(run.records, "lagpeak"), "2");
    EXPECT_EQ(value_of(run.records, "noqelhelp"), "0");
}

TEST(Answers, CustomPasses) {
    struct Case {
        std::string name;
        std::string typed;
        std::string settings;
    };
    // A strength is written less 1, to two decimals: 1.5 gives 0.50, 0.5 gives -0.50, and abc,
    // read as 0, gives -1.00. A rejected pass has already written its four records, so they stand
    // before those of the next pass; the "ok" writes none.
    const Case cases[] = {
        {"accepted at once", "x" + accepted_pass + preset_later, accepted_records + later_records},
        {"rejected, then accepted", "x 900 50 1.5 0.5 ok 0" + accepted_pass + preset_later,
         "pingmax 900\npingmin 50\nlaghelp_str 0.50\nlaghelp_rst -0.50\n" + accepted_records + later_records},
        {"0 1000 rejects and answers the next pass", "x" + rejected_pass + accepted_pass + preset_later,
         accepted_records + accepted_records + later_records},
        {"10 accepts and the 0 answers lagpeak", "x" + accepted_pass + "0" + after_lagpeak,
         accepted_records + "lagpeak 0\n" + later_records.substr(later_records.find("lagtimeout"))},
        {"strength abc", with_answer("x" + accepted_pass + preset_later, 3, "abc"),
         "pingmax 1000\npingmin 100\nlaghelp_str -1.00\nlaghelp_rst 0.25\n" + later_records},
        {"n rejects like 0", "x 1 2 3 4 ok n" + accepted_pass + preset_later,
         "pingmax 1\npingmin 2\nlaghelp_str 2.00\nlaghelp_rst 3.00\n" + accepted_records + later_records},
    };
    for (const auto& c : cases) {
        const auto run = run_in_memory(c.typed);
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.records, c.settings) << c.name;
    }
}

TEST(Answers, PingMaxIsWrittenAsTypedButPreviewedAsItsInteger) {
    // With the integer 1000, a delta of 900 gives X = 0.9 * pi / 2 = 1.41372. The adjustment is 1
    // plus the bonus times the sine: 1 + 0.25 * 0.987688 = 1.24692.
    const auto run = run_in_memory(with_answer("x" + accepted_pass + preset_later, 1, "1000ms"));
    EXPECT_EQ(value_of(run.records, "pingmax"), "1000ms");
    // Both previews show the ten rows of a maximum of 1000.
    EXPECT_EQ(count_of(run.output, "Delta Ping is 900 - X is 1.41372 - Sin(x) is 0.987688 - Adjustment is 1.24692\n"),
              2U);
    EXPECT_EQ(count_of(run.output, "Delta Ping is "), 20U);
}

TEST(Answers, TheStrengthPreviewUsesTheBonusOfAnAbcAnswer) {
    // A strength read as 0 means a bonus of -1, so the row shows 1 - 0.987688, about 0.0123. The
    // other preview keeps its bonus of 0.25, which is why this row appears once.
    const auto run = run_in_memory(with_answer("x" + accepted_pass + preset_later, 3, "abc"));
    EXPECT_EQ(count_of(run.output, "Delta Ping is 900 - X is 1.41372 - Sin(x) is 0.987688 - Adjustment is 0.0123117\n"),
              1U);
}

TEST(Answers, AnInfiniteBonusIsShownAndWrittenAsInf) {
    // 1e999 is beyond the range of a double and reads as infinity; taking 1 from it changes
    // nothing.
    const auto run = run_in_memory("x 1000 100 1e999 -1e999 ok 1" + preset_later);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(value_of(run.records, "laghelp_str"), "inf");
    EXPECT_EQ(value_of(run.records, "laghelp_rst"), "-inf");
    // Nine of the ten rows: at delta 0 the sine is 0, and infinity times 0 is NaN, not infinity.
    EXPECT_EQ(count_of(run.output, "Adjustment is inf\n"), 9U);
    EXPECT_EQ(count_of(run.output, "Adjustment is -inf\n"), 9U);
}

}  // namespace
}  // namespace qelini
