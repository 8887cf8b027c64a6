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

struct AnswerRow {
    Encoding encoding;
    std::string value;
    std::optional<std::string> answer;  // none: no answer gives the value
    const char* why = "";               // then a part of the reason given
};

TEST(RecordAnswers, EveryValueAnAnswerGivesIsFoundAndNoOther) {
    const std::string cut(255, 'w');
    const std::string odd_bytes(
        "a\x01"
        "b\x80");
    const std::string with_nul("a\0b", 3);  // a NUL byte ends the dialogue
    const std::nullopt_t none = std::nullopt;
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
        {Encoding::bonus, "-0.00", "0.9999999999999999"},
        {Encoding::bonus, "0.13", "1.13"},
        {Encoding::bonus, "14.00", "15"},
        {Encoding::bonus, "100000000000000000000.00", "1e+20"},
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
            EXPECT_EQ(encoded_value(row.encoding, *answer), row.value) << "the answer must write the value";
        } else {
            const std::string why = why_no_answer(row.encoding, row.value);
            EXPECT_FALSE(why.empty()) << row.value;
            EXPECT_NE(why.find(row.why), std::string::npos) << row.value << ": " << why;
        }
    }
    EXPECT_NE(why_no_answer(Encoding::tenfold_integer, "35").find("odd"), std::string::npos);
}

struct FileRow {
    const char* name;
    std::string text;
    bool run_shape;
    bool complete;
    std::size_t first_break_line;  // 0: none
    const char* reason_part;
};

TEST(SettingsReader, HandEditedFilesGetAVerdictNamingTheLine) {
    using testing::later_records;
    const std::string preset = "gamemode 1\n" + later_records;
    const std::string pass = testing::accepted_records;
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    const FileRow rows[] = {
        {"a preset run", preset, true, true, 0, ""},
        {"a custom run, one rejected pass", pass + pass + later_records, true, true, 0, ""},
        {"crlf throughout", with_crlf(preset), true, true, 0, ""},
        {"empty", "", false, false, 1, "the file ends here, where the dialogue writes gamemode or pingmax next"},
        {"broken off", "gamemode 1\nlagpeak 800\n", false, false, 3, "writes lagtimeout next"},
        {"an odd timeout", replaced(preset, "lagtimeout 30", "lagtimeout 35"), false, true, 3, "odd"},
        {"a huge even timeout", replaced(preset, "lagtimeout 30", "lagtimeout -2147483648"), true, true, 0, ""},
        {"a missing key", replaced(preset, "lagbare 60\n", ""), false, false, 4,
         "qelsickremove is out of the dialogue's order: it writes lagbare here"},
        {"two keys swapped", replaced(preset, "lagpent 4\nlagsick 1\n", "lagsick 1\nlagpent 4\n"), false, true, 6,
         "lagsick is out of the dialogue's order: it writes lagpent here"},
        {"a key after the last", preset + "lagpeak 5\n", false, true, 14, "after noqelhelp"},
        {"an unknown key", replaced(preset, "lagbare 60\n", "lagbare 60\nlagfoo 1\n"), false, true, 5,
         "an unknown key"},
        {"a tab for the space", replaced(preset, "lagbare 60", "lagbare\t60"), false, true, 4, "one space"},
        {"two spaces", replaced(preset, "lagbare 60", "lagbare  60"), false, true, 4, "blank in it"},
        {"a key without a value", replaced(preset, "lagbare 60", "lagbare"), false, false, 4, "no value"},
        {"an empty value", replaced(preset, "lagbare 60", "lagbare "), false, true, 4, "empty"},
        {"an empty line", replaced(preset, "lagbare 60\n", "lagbare 60\n\n"), false, true, 5, "an empty line"},
        {"no line end at the end", preset.substr(0, preset.size() - 1), false, true, 13, "no line end"},
        {"mixed line ends", replaced(preset, "lagbare 60\n", "lagbare 60\r\n"), false, true, 4, "CR LF"},
        {"a bonus with three decimals", replaced(pass + later_records, "0.25", "0.250"), false, true, 3,
         "two decimals"},
        {"a preset and a pass", "gamemode 1\n" + pass + later_records, false, true, 2, "out of the dialogue's order"},
        {"half a pass", "pingmax 1\npingmin 1\n" + later_records, false, true, 3, "it writes laghelp_str here"},
        {"a pass and nothing after it", pass, false, false, 5,
         "the file ends here, where the dialogue writes pingmax or lagpeak next"},
        {"no preset line", later_records, false, true, 1, "it writes gamemode or pingmax here"},
        {"a preset that names none", replaced(preset, "gamemode 1", "gamemode 3"), false, true, 1, "no preset"},
        {"the key in another case", replaced(preset, "noqelhelp", "NoQelHelp"), false, false, 13, "unknown key"},
        {"a NUL in a key", replaced(preset, "lagbare", std::string("lag\0bare", 8)), false, false, 4, "unknown"},
        {"a 300-byte value", replaced(preset, "lagbare 60", "lagbare " + std::string(300, '6')), false, true, 4,
         "300 bytes"},
    };
    for (const FileRow& row : rows) {
        const SettingsReading reading = read_settings(row.text);
        EXPECT_EQ(reading.run_shape(), row.run_shape) << row.name;
        EXPECT_EQ(reading.complete(), row.complete) << row.name;
        EXPECT_EQ(reading.complete(), is_complete(row.text)) << row.name;
        const SettingsAnswers answers = answers_for_settings(row.text);
        EXPECT_EQ(answers.made, row.run_shape) << row.name;
        if (row.first_break_line == 0) {
            EXPECT_TRUE(reading.breaks.empty()) << row.name << ": " << reading.breaks.front().reason;
            continue;
        }
        ASSERT_FALSE(reading.breaks.empty()) << row.name;
        EXPECT_EQ(reading.breaks.front().line, row.first_break_line) << row.name;
        EXPECT_NE(reading.breaks.front().reason.find(row.reason_part), std::string::npos)
            << row.name << ": " << reading.breaks.front().reason;
        EXPECT_EQ(answers.line, row.first_break_line) << row.name;
        EXPECT_TRUE(answers.answers.empty()) << row.name;
    }
}

TEST(SettingsReader, OneMissingLineIsOneBreakNotOneForEveryLineAfterIt) {
    std::string text = "gamemode 1\n" + testing::later_records;
    text.erase(text.find("lagtimeout 30\n"), 14);
    const SettingsReading reading = read_settings(text);
    ASSERT_EQ(reading.breaks.size(), 1U);
    EXPECT_EQ(reading.breaks[0].line, 3U);
}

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
    EXPECT_FALSE(read_settings(testing::accepted_records).accepted_pass);
    // Accepted once a later key follows the whole pass, and only then.
    EXPECT_TRUE(read_settings(testing::accepted_records + "lagpeak 1000\n").accepted_pass);
    EXPECT_FALSE(read_settings("pingmax 1000\npingmin 100\n" + testing::later_records).accepted_pass);
}

TEST(SettingsReader, MoreCustomPassesThanTheLimitAreNotTakenForARun) {
    std::string passes;
    for (std::size_t i = 0; i < most_custom_passes; ++i) {
        passes += testing::accepted_records;
    }
    EXPECT_TRUE(read_settings(passes + testing::later_records).run_shape());
    const SettingsReading over = read_settings(passes + testing::accepted_records + testing::later_records);
    ASSERT_EQ(over.breaks.size(), 1U);
    EXPECT_EQ(over.breaks[0].line, 4 * most_custom_passes + 1);
    EXPECT_NE(over.breaks[0].reason.find("more than 1000 passes"), std::string::npos);
}

TEST(SettingsAnswers, ThePresetAndTheCustomExampleGiveTheirAnswerFiles) {
    const SettingsAnswers preset = answers_for_settings("gamemode 1\n" + testing::later_records);
    EXPECT_EQ(preset.answers, "1\n1000\n3\n60\n1\n4\n1\n1\n1\n0\n1\n1\n0\n");
    const SettingsAnswers custom = answers_for_settings(
        "pingmax 500\npingmin 50\nlaghelp_str -0.00\nlaghelp_rst inf\n" + testing::accepted_records +
        "lagpeak 1000\nlagtimeout -1294967296\nlagbare 60\nqelsickremove -7\nlagpent 4\nlagsick 1\n"
        "qelmanageobservers yes\nlaginvisible 1\nlagverbose 2\nlagslag 1\nlagsuicide 1\nnoqelhelp 0\n");
    EXPECT_EQ(custom.answers,
              "c\n500\n50\n0.9999999999999999\n1e999\nok\n0\n1000\n100\n1.25\n1.25\nok\n1\n"
              "1000\n300000000\n60\n-7\n4\n1\nyes\n1\n2\n1\n1\n0\n");
}

// The whole dialogue in memory on `typed`; its records.
std::string records_of(const std::string& typed, int& status) {
    const testing::RunResult run = testing::run_in_memory(typed);
    status = run.status;
    return run.records;
}

TEST(SettingsAnswers, RoundTripOverGeneratedAnswerStreams) {
    testing::AnswerStreams streams(20261224);
    int checked = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string typed = streams.next();
        int status = -1;
        const std::string records = records_of(typed, status);
        ASSERT_EQ(status, 0) << "the generated stream must be complete: " << typed;
        const SettingsAnswers answers = answers_for_settings(records);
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
