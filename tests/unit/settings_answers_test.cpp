// Reading a settings file back: the answers found for each encoding, the
// verdicts on hand-edited files, and the round trip: for every file a
// complete run writes, the answers made from it write the same bytes again.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dialogue/answers_for_settings.hpp"
#include "generated_answers.hpp"
#include "line_ends.hpp"
#include "memory_dialogue.hpp"
#include "sample_answers.hpp"
#include "settings/record_answers.hpp"
#include "settings/settings_reader.hpp"

namespace qelini {
namespace {

using testing::with_crlf;

// One value in a settings file with the answer expected back for it. The row tests both
// directions: from the value to an answer, and from that answer to the value again.
struct AnswerRow {
    Encoding encoding;
    std::string value;
    std::optional<std::string> answer;  // none: no answer gives the value
    // The empty default is found in any text, so a row without a reason asks only that some reason
    // is given.
    const char* why = "";               // then a part of the reason given
};

TEST(RecordAnswers, EveryValueAnAnswerGivesIsFoundAndNoOther) {
    // 255 bytes is the longest value an answer can give as typed; one byte more, a few rows down,
    // has no answer.
    const std::string cut(255, 'w');
    // Split into two literals because b is a hexadecimal digit: in one literal the escape would
    // take it in and no longer mean the byte 1.
    const std::string odd_bytes(
        "a\x01"
        "b\x80");
    // The length is given because construction from a plain C string would stop at the NUL and
    // leave just the letter a.
    const std::string with_nul("a\0b", 3);  // a NUL byte ends the dialogue
    const std::nullopt_t none = std::nullopt;
    // A tenfold value wraps at 32 bits, so ten times 300000000 is written as -1294967296. Ten
    // times a whole number is even and wrapping keeps it so, which is why an odd value has no
    // answer while 2 has one: ten times -858993459 is -8589934590, and adding 2^32 twice gives 2.
    // The form is judged before that: 035 is refused for its leading zero, not for being odd.
    const AnswerRow rows[] = {
        {Encoding::preset_digit, "1", "1"},
        {Encoding::preset_digit, "3", none, "names no preset"},
        {Encoding::preset_digit, "11", none},
        {Encoding::as_typed, "yes", "yes"},
        {Encoding::as_typed, odd_bytes, odd_bytes},
        {Encoding::as_typed, with_nul, none, "NUL byte"},
        {Encoding::as_typed, cut, cut},
        {Encoding::as_typed, cut + "w", none, "256 bytes long"},
        {Encoding::as_typed, "", none, "empty"},
        {Encoding::as_typed, "two words", none, "blank"},
        {Encoding::as_typed, std::string(254, 'w') + " ", none, "blank"},
        {Encoding::as_typed, "tab\there", none},
        {Encoding::integer, "0", "0"},
        {Encoding::integer, "-2147483648", "-2147483648"},
        {Encoding::integer, "2147483647", "2147483647"},
        {Encoding::integer, "2147483648", none, "whole number"},
        {Encoding::integer, "+1", none},
        {Encoding::integer, "01", none},
        {Encoding::integer, "-0", none},
        {Encoding::integer, "1.0", none},
        {Encoding::tenfold_integer, "30", "3"},
        {Encoding::tenfold_integer, "-30", "-3"},
        {Encoding::tenfold_integer, "0", "0"},
        {Encoding::tenfold_integer, "-1294967296", "300000000"},  // 3000000000 wrapped
        {Encoding::tenfold_integer, "2", "-858993459"},           // -8589934590 wrapped
        {Encoding::tenfold_integer, "-2147483648", "1073741824"},
        {Encoding::tenfold_integer, "2147483646", "-214748365"},
        {Encoding::tenfold_integer, "35", none, "odd"},
        {Encoding::tenfold_integer, "45", none, "odd"},
        {Encoding::tenfold_integer, "030", none, "no leading zeros"},
        {Encoding::tenfold_integer, "035", none, "no leading zeros"},
        {Encoding::tenfold_integer, "3e1", none, "no leading zeros"},
        {Encoding::tenfold_integer, "2147483650", none, "from -2147483648 to 2147483647"},
        {Encoding::bonus, "0.25", "1.25"},
        {Encoding::bonus, "-1.00", "0"},
        {Encoding::bonus, "0.00", "1"},
        {Encoding::bonus, "-0.00", "0.999"},
        {Encoding::bonus, "0.13", "1.13"},
        {Encoding::bonus, "14.00", "15"},
        {Encoding::bonus, "100000000000000000000.00", "100000000000000000000"},
        {Encoding::bonus, "1000000000000000.30", "1000000000000001.2"},
        {Encoding::bonus, "inf", "1e999"},
        {Encoding::bonus, "-inf", "-1e999"},
        {Encoding::bonus, "nan", none},
        {Encoding::bonus, "0.250", none, "exactly two decimals"},
        {Encoding::bonus, "0.2", none},
        {Encoding::bonus, "1", none, "exactly two decimals"},
        {Encoding::bonus, ".25", none},
        {Encoding::bonus, "00.25", none},
        {Encoding::bonus, "+0.25", none},
        // Between 2^53 and 2^54, answer - 1 is always even: no answer gives 2^53 + 2.
        {Encoding::bonus, "9007199254740994.00", none},
        {Encoding::bonus, "9007199254740996.00", "9007199254740996"},
        // Where answer - 1 rounds down, the answer lies a step above the value + 1.
        {Encoding::bonus, "9007199254740992.00", "9007199254740994"},
        {Encoding::bonus, "70368744177663.73", "70368744177664.73"},
    };
    for (const AnswerRow& row : rows) {
        const std::optional<std::string> answer = answer_for(row.encoding, row.value);
        EXPECT_EQ(answer, row.answer) << row.value;
        if (answer) {
            // This catches an expected answer in the table that is itself wrong, since the value
            // must come back from it byte for byte.
            EXPECT_EQ(encoded_value(row.encoding, *answer), row.value) << "the answer must write the value";
        } else {
            const std::string why = why_no_answer(row.encoding, row.value);
            // A value without an answer must come with a reason, whether or not the row names a
            // part of it.
            EXPECT_FALSE(why.empty()) << row.value;
            EXPECT_NE(why.find(row.why), std::string::npos) << row.value << ": " << why;
        }
    }
    EXPECT_NE(why_no_answer(Encoding::tenfold_integer, "35").find("odd"), std::string::npos);
}

// What a person types for an adjustment, 0.00 to 5.99, comes back as typed,
// without the zeros that end it: the answer with the fewest significant
// digits, not the double's 17-digit neighbour (1.82, not 1.8199999999999998).
TEST(RecordAnswers, EveryTypedAdjustmentComesBackAsTyped) {
    // 600 steps, counted in whole hundredths so that no double has a part in making the typed
    // text.
    for (int hundredths = 0; hundredths < 600; ++hundredths) {
        // Built digit by digit: 182 gives 1, then 8 from 182 / 10 % 10, then 2, so "1.82".
        std::string typed = std::to_string(hundredths / 100) + "." + std::to_string(hundredths / 10 % 10) +
                            std::to_string(hundredths % 10);
        // Encoded with its zeros still on; 1.50 and 1.5 write the same 0.50, so only the expected
        // answer below needs trimming.
        const std::string value = encoded_value(Encoding::bonus, typed);
        // The point stops this loop, so zeros before it are kept: 1.50 becomes 1.5, and 0.00
        // becomes "0." and not an empty string.
        while (typed.back() == '0') {
            typed.pop_back();
        }
        // A whole number still ends in its point here, and 2. becomes 2.
        if (typed.back() == '.') {
            typed.pop_back();
        }
        const std::optional<std::string> answer = answer_for(Encoding::bonus, value);
        // Ends the test when there is no answer, because the lines below read it.
        ASSERT_TRUE(answer) << value;
        EXPECT_EQ(*answer, typed) << value;
        EXPECT_EQ(encoded_value(Encoding::bonus, *answer), value);
    }
}

// Among the answers with the fewest digits, the nearest to the value plus 1;
// an exponent only where the fixed form would not fit in an answer.
TEST(RecordAnswers, TheShortestAnswerIsTheNearestOfItsLengthAndFixedWhereItFits) {
    // 1 and 254 zeros. One more digit would pass the 255 bytes an answer may have, so 1e255 is the
    // first power of ten expected with an exponent.
    std::string big_fixed(255, '0');  // 1e254: 255 digits, an answer still
    big_fixed.front() = '1';
    // The huge values are made with encoded_value, since fixed form with two decimals writes out
    // hundreds of digits. In the -0.00 row the four answers from 0.996 to 0.999 have equally many
    // digits, and 0.999 wins as the nearest to 1.
    const AnswerRow rows[] = {
        {Encoding::bonus, "-0.00", "0.999"},  // 0.996 to 0.999 write it too
        {Encoding::bonus, "-0.01", "0.99"},
        {Encoding::bonus, "-2.00", "-1"},
        {Encoding::bonus, "-1.01", "-0.01"},
        {Encoding::bonus, "0.80", "1.8"},
        {Encoding::bonus, "99.00", "100"},
        {Encoding::bonus, encoded_value(Encoding::bonus, "1e254"), big_fixed},
        {Encoding::bonus, encoded_value(Encoding::bonus, "1e255"), "1e255"},
        {Encoding::bonus, encoded_value(Encoding::bonus, "-2.5e300"), "-2.5e300"},
    };
    for (const AnswerRow& row : rows) {
        EXPECT_EQ(answer_for(row.encoding, row.value), row.answer) << row.value;
        // Each row here has an answer, so it can be read without a check; it must write the value
        // it is listed for.
        EXPECT_EQ(encoded_value(row.encoding, *row.answer), row.value);
    }
}

struct FileRow {
    const char* name;
    std::string text;
    // Whether a run that finished could have written these bytes: right keys, order, values and
    // line ends.
    bool run_shape;
    // A weaker verdict than run_shape. In these rows it survives a bad value, a wrong order or an
    // extra line, and is lost when a key or its value is missing or the last line has no end.
    bool complete;
    std::size_t first_break_line;  // 0: none
    const char* reason_part;
};

TEST(SettingsReader, HandEditedFilesGetAVerdictNamingTheLine) {
    using testing::later_records;
    const std::string preset = "gamemode 1\n" + later_records;
    const std::string pass = testing::accepted_records;
    // Changes the first place where the text occurs. If it occurs nowhere, replace throws
    // out_of_range, so a row that no longer fits the sample texts cannot pass as an unspoiled
    // file.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    const FileRow rows[] = {
        {.name = "a preset run",
         .text = preset,
         .run_shape = true,
         .complete = true,
         .first_break_line = 0,
         .reason_part = ""},
        {.name = "a custom run, one rejected pass",
         .text = pass + pass + later_records,
         .run_shape = true,
         .complete = true,
         .first_break_line = 0,
         .reason_part = ""},
        {.name = "crlf throughout",
         .text = with_crlf(preset),
         .run_shape = true,
         .complete = true,
         .first_break_line = 0,
         .reason_part = ""},
        {.name = "empty",
         .text = "",
         .run_shape = false,
         .complete = false,
         .first_break_line = 1,
         .reason_part = "the file ends here, where the dialogue writes gamemode or pingmax next"},
        {.name = "broken off",
         .text = "gamemode 1\nlagpeak 800\n",
         .run_shape = false,
         .complete = false,
         .first_break_line = 3,
         .reason_part = "writes lagtimeout next"},
        {.name = "an odd timeout",
         .text = replaced(preset, "lagtimeout 30", "lagtimeout 35"),
         .run_shape = false,
         .complete = true,
         .first_break_line = 3,
         .reason_part = "odd"},
        {.name = "a huge even timeout",
         .text = replaced(preset, "lagtimeout 30", "lagtimeout -2147483648"),
         .run_shape = true,
         .complete = true,
         .first_break_line = 0,
         .reason_part = ""},
        {.name = "a missing key",
         .text = replaced(preset, "lagbare 60\n", ""),
         .run_shape = false,
         .complete = false,
         .first_break_line = 4,
         .reason_part = "qelsickremove is out of the dialogue's order: it writes lagbare here"},
        {.name = "two keys swapped",
         .text = replaced(preset, "lagpent 4\nlagsick 1\n", "lagsick 1\nlagpent 4\n"),
         .run_shape = false,
         .complete = true,
         .first_break_line = 6,
         .reason_part = "lagsick is out of the dialogue's order: it writes lagpent here"},
        {.name = "a key after the last",
         .text = preset + "lagpeak 5\n",
         .run_shape = false,
         .complete = true,
         .first_break_line = 14,
         .reason_part = "after noqelhelp"},
        {.name = "an unknown key",
         .text = replaced(preset, "lagbare 60\n", "lagbare 60\nlagfoo 1\n"),
         .run_shape = false,
         .complete = true,
         .first_break_line = 5,
         .reason_part = "an unknown key"},
        {.name = "a tab for the space",
         .text = replaced(preset, "lagbare 60", "lagbare\t60"),
         .run_shape = false,
         .complete = true,
         .first_break_line = 4,
         .reason_part = "one space"},
        {.name = "two spaces",
         .text = replaced(preset, "lagbare 60", "lagbare  60"),
         .run_shape = false,
         .complete = true,
         .first_break_line = 4,
         .reason_part = "blank in it"},
        {.name = "a key without a value",
         .text = replaced(preset, "lagbare 60", "lagbare"),
         .run_shape = false,
         .complete = false,
         .first_break_line = 4,
         .reason_part = "no value"},
        {.name = "an empty value",
         .text = replaced(preset, "lagbare 60", "lagbare "),
         .run_shape = false,
         .complete = false,
         .first_break_line = 4,
         .reason_part = "empty"},
        {.name = "an empty line",
         .text = replaced(preset, "lagbare 60\n", "lagbare 60\n\n"),
         .run_shape = false,
         .complete = true,
         .first_break_line = 5,
         .reason_part = "an empty line"},
        {.name = "no line end at the end",
         .text = preset.substr(0, preset.size() - 1),
         .run_shape = false,
         .complete = false,
         .first_break_line = 13,
         .reason_part = "no line end"},
        {.name = "mixed line ends",
         .text = replaced(preset, "lagbare 60\n", "lagbare 60\r\n"),
         .run_shape = false,
         .complete = true,
         .first_break_line = 4,
         .reason_part = "CR LF"},
        {.name = "a bonus with three decimals",
         .text = replaced(pass + later_records, "0.25", "0.250"),
         .run_shape = false,
         .complete = true,
         .first_break_line = 3,
         .reason_part = "two decimals"},
        {.name = "a preset and a pass",
         .text = "gamemode 1\n" + pass + later_records,
         .run_shape = false,
         .complete = true,
         .first_break_line = 2,
         .reason_part = "out of the dialogue's order"},
        {.name = "half a pass",
         .text = "pingmax 1\npingmin 1\n" + later_records,
         .run_shape = false,
         .complete = true,
         .first_break_line = 3,
         .reason_part = "it writes laghelp_str here"},
        {.name = "a pass and nothing after it",
         .text = pass,
         .run_shape = false,
         .complete = false,
         .first_break_line = 5,
         .reason_part = "the file ends here, where the dialogue writes pingmax or lagpeak next"},
        {.name = "no preset line",
         .text = later_records,
         .run_shape = false,
         .complete = true,
         .first_break_line = 1,
         .reason_part = "it writes gamemode or pingmax here"},
        {.name = "a preset that names none",
         .text = replaced(preset, "gamemode 1", "gamemode 3"),
         .run_shape = false,
         .complete = true,
         .first_break_line = 1,
         .reason_part = "no preset"},
        {.name = "the key in another case",
         .text = replaced(preset, "noqelhelp", "NoQelHelp"),
         .run_shape = false,
         .complete = false,
         .first_break_line = 13,
         .reason_part = "unknown key"},
        {.name = "a NUL in a key",
         .text = replaced(preset, "lagbare", std::string("lag\0bare", 8)),
         .run_shape = false,
         .complete = false,
         .first_break_line = 4,
         .reason_part = "unknown"},
        {.name = "a 300-byte value",
         .text = replaced(preset, "lagbare 60", "lagbare " + std::string(300, '6')),
         .run_shape = false,
         .complete = true,
         .first_break_line = 4,
         .reason_part = "300 bytes"},
    };
    for (const FileRow& row : rows) {
        const SettingsReading reading = read_settings(row.text);
        EXPECT_EQ(reading.run_shape(), row.run_shape) << row.name;
        EXPECT_EQ(reading.complete(), row.complete) << row.name;
        // The shorter function is_complete must agree with the full reading on each file.
        EXPECT_EQ(reading.complete(), is_complete(row.text)) << row.name;
        const SettingsAnswers answers = answers_for_settings(row.text);
        // Answers are made for files of a run's shape and for no others, so a file that is
        // complete but out of order still gives none.
        EXPECT_EQ(answers.made, row.run_shape) << row.name;
        if (row.first_break_line == 0) {
            // The message reads front() only when the expectation fails, and then there is a break
            // to read.
            EXPECT_TRUE(reading.breaks.empty()) << row.name << ": " << reading.breaks.front().reason;
            continue;
        }
        // Ends the test when there is no break, as the checks below read the first one.
        ASSERT_FALSE(reading.breaks.empty()) << row.name;
        EXPECT_EQ(reading.breaks.front().line, row.first_break_line) << row.name;
        EXPECT_NE(reading.breaks.front().reason.find(row.reason_part), std::string::npos)
            << row.name << ": " << reading.breaks.front().reason;
        // The refusal carries the line of the reader's first break, so both functions send the
        // user to one place.
        EXPECT_EQ(answers.line, row.first_break_line) << row.name;
        // No part of the answers is handed out, not even those for the good lines before the
        // break.
        EXPECT_TRUE(answers.answers.empty()) << row.name;
    }
}

// After a gap the reader takes up the order again at the key it found, so lagbare and the lines
// after it are judged as usual.
TEST(SettingsReader, OneMissingLineIsOneBreakNotOneForEveryLineAfterIt) {
    std::string text = "gamemode 1\n" + testing::later_records;
    // 14 is the length of "lagtimeout 30" with its line end, so the line goes without leaving an
    // empty one.
    text.erase(text.find("lagtimeout 30\n"), 14);
    const SettingsReading reading = read_settings(text);
    ASSERT_EQ(reading.breaks.size(), 1U);
    EXPECT_EQ(reading.breaks[0].line, 3U);
}

// A pass is four lines, so with three passes the places 0 to 3 belong to pass 1, 4 to 7 to pass 2
// and 8 to 11 to pass 3; place 12 is the first later line. The indexes below sit at the edges of
// these ranges.
TEST(SettingsReader, NumbersThePassesAndFindsTheAcceptedOne) {
    const std::string text =
        testing::accepted_records + testing::accepted_records + testing::accepted_records + testing::later_records;
    const SettingsReading reading = read_settings(text);
    EXPECT_EQ(reading.passes, 3U);
    EXPECT_TRUE(reading.accepted_pass);
    EXPECT_EQ(reading.places[0].pass, 1U);
    EXPECT_EQ(reading.places[7].pass, 2U);
    EXPECT_EQ(reading.places[8].pass, 3U);
    EXPECT_EQ(reading.places[12].part, RecordPlace::Part::later);
    // A file that ends after a whole pass does not tell whether that pass was accepted or another
    // was to follow.
    EXPECT_FALSE(read_settings(testing::accepted_records).accepted_pass);
    // Accepted once a later key follows the whole pass, and only then.
    EXPECT_TRUE(read_settings(testing::accepted_records + "lagpeak 1000\n").accepted_pass);
    // Later keys do not make a pass accepted when two of its four lines are missing.
    EXPECT_FALSE(read_settings("pingmax 1000\npingmin 100\n" + testing::later_records).accepted_pass);
}

// A run makes at most 100 passes: the 100th rejected one ends the dialogue.
// The file of 100 is read as a run's and its answers make it again; one of
// 101 is refused at the first line of pass 101.
TEST(SettingsReader, MoreCustomPassesThanARunMakesAreNotTakenForARun) {
    std::string passes;
    for (int i = 0; i < 100; ++i) {
        passes += testing::accepted_records;
    }
    const std::string hundred = passes + testing::later_records;
    EXPECT_TRUE(read_settings(hundred).run_shape());
    const SettingsAnswers answers = answers_for_settings(hundred);
    ASSERT_TRUE(answers.made);
    // Running the answers shows that the limit of the reader and that of the dialogue agree: 99
    // rejected passes and an accepted one still end in a normal run.
    const testing::RunResult again = testing::run_in_memory(answers.answers);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.records, hundred);

    const std::string over = passes + testing::accepted_records + testing::later_records;
    const SettingsReading reading = read_settings(over);
    // The whole extra pass counts as one break, and the later lines after it add none.
    ASSERT_EQ(reading.breaks.size(), 1U);
    EXPECT_EQ(reading.breaks[0].line, 401U);
    EXPECT_EQ(reading.breaks[0].reason,
              "custom pass 101: a run makes at most 100 passes (it ends when 100 are rejected)");
    const SettingsAnswers refused = answers_for_settings(over);
    EXPECT_FALSE(refused.made);
    EXPECT_EQ(refused.line, 401U);
    EXPECT_TRUE(refused.answers.empty());
}

// The first part shows that a preset file gives one answer to a line, with lagtimeout 30 turned
// into 3 and the rest as they stand. The second shows what a custom file leaves out and the
// answers must add: c to open it, and after each pass an ok and then 0 to reject or 1 to accept.
TEST(SettingsAnswers, ThePresetAndTheCustomExampleGiveTheirAnswerFiles) {
    const SettingsAnswers preset = answers_for_settings("gamemode 1\n" + testing::later_records);
    EXPECT_EQ(preset.answers, "1\n1000\n3\n60\n1\n4\n1\n1\n1\n0\n1\n1\n0\n");
    const SettingsAnswers custom = answers_for_settings(
        "pingmax 500\npingmin 50\nlaghelp_str -0.00\nlaghelp_rst inf\n" + testing::accepted_records +
        "lagpeak 1000\nlagtimeout -1294967296\nlagbare 60\nqelsickremove -7\nlagpent 4\nlagsick 1\n"
        "qelmanageobservers yes\nlaginvisible 1\nlagverbose 2\nlagslag 1\nlagsuicide 1\nnoqelhelp 0\n");
    // In the rejected pass -0.00 comes back as 0.999 and inf as 1e999. The wrapped timeout becomes
    // 300000000, and yes, -7 and 2 are repeated as typed because their values hold the answer
    // itself.
    EXPECT_EQ(custom.answers,
              "c\n500\n50\n0.999\n1e999\nok\n0\n1000\n100\n1.25\n1.25\nok\n1\n"
              "1000\n300000000\n60\n-7\n4\n1\nyes\n1\n2\n1\n1\n0\n");
}

// The whole dialogue in memory on `typed`; its records.
std::string records_of(const std::string& typed, int& status) {
    // The status goes out through the parameter so that the records can be compared directly in an
    // assertion.
    const testing::RunResult run = testing::run_in_memory(typed);
    status = run.status;
    return run.records;
}

TEST(SettingsAnswers, RoundTripOverGeneratedAnswerStreams) {
    // A constant seed, not one taken from the clock, so that a failure can be looked into again.
    testing::AnswerStreams streams(20261224);
    int checked = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string typed = streams.next();
        // Starts as a failure, so a status that was not set could not pass for a finished run.
        int status = -1;
        const std::string records = records_of(typed, status);
        // A stream that broke off would leave a file for which no answers are made, and the
        // failure would then point at the reader instead of the generator.
        ASSERT_EQ(status, 0) << "the generated stream must be complete: " << typed;
        const SettingsAnswers answers = answers_for_settings(records);
        // Ends the test at the first file without answers and prints it whole, with the line and
        // reason of the refusal.
        ASSERT_TRUE(answers.made) << "line " << answers.line << ": " << answers.reason << "\n" << records;
        int again_status = -1;
        ASSERT_EQ(records_of(answers.answers, again_status), records) << typed << "\n" << answers.answers;
        EXPECT_EQ(again_status, 0);
        // A file written on Windows gives the same answers.
        EXPECT_EQ(answers_for_settings(with_crlf(records)).answers, answers.answers);
        ++checked;
    }
    EXPECT_EQ(checked, 3000);
}

}  // namespace
}  // namespace qelini
