// --set in memory: which values a key takes and the answer that writes them,
// and the file the dialogue writes with those answers in place of the file's
// own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue/answers_for_settings.hpp"
#include "dialogue/change_lines.hpp"
#include "dialogue/settings_with_changes.hpp"
#include "line_ends.hpp"
#include "memory_dialogue.hpp"
#include "sample_answers.hpp"
#include "settings/settings_reader.hpp"
#include "settings/value_to_set.hpp"

namespace qelini {
namespace {

using testing::with_crlf;
using Outcome = ChangedSettings::Outcome;

// One value asked for a key and what must come of it: either the pair of written value and answer,
// or a refusal. A refused row leaves the pair at its empty defaults.
struct ValueRow {
    const char* key;
    const char* value;
    // It can differ from the value asked for: a bonus is written with two decimals, so 0.6 becomes
    // 0.60 and 5 becomes 5.00.
    const char* written = "";  // the value in the file, with the answer that writes it
    // What would be typed at the question, which is not always the value: 4 for a lagtimeout of
    // 40, 1.6 for a laghelp_str of 0.6.
    const char* answer = "";
    // A third form, "!", stands for a refusal whose full wording is not compared, only its opening
    // with the key.
    const char* refusal = "";  // exact; empty: taken
};

// A value is taken when a plain answer writes it. For lagtimeout 2147483646 an answer does exist,
// -214748365, but ten times that is -2147483650, which reaches the value only by wrapping round 32
// bits; such values are refused here although a settings file may hold them. The plain range
// therefore ends at ten times 214748364.
TEST(ValueToSet, TakesWhatTheDialogueWritesWithoutANoteAndNamesWhatTheQuestionAsksForOtherwise) {
    // The bonus rows mark where value plus 1 stops being exact. 999999999999999 + 1 is still a
    // whole double, but between 2^53 and 2^54 doubles lie 2 apart, so 10000000000000000 + 1 has
    // none and the value is refused. For -0 the answer 0.999 is needed: less 1 it is -0.001, which
    // prints as -0.00, where the answer 1 would print 0.00.
    const ValueRow rows[] = {
        {.key = "lagtimeout", .value = "40", .written = "40", .answer = "4"},
        {.key = "lagtimeout", .value = "-20", .written = "-20", .answer = "-2"},
        {.key = "lagtimeout", .value = "0", .written = "0", .answer = "0"},
        {.key = "lagtimeout",
         .value = "45",
         .refusal = "cannot set lagtimeout to '45': the value is an odd number, so not a multiple of ten: a run writes "
                    "ten times a whole number of seconds "
                    "here"},
        {.key = "lagtimeout",
         .value = "2147483646",
         .refusal = "cannot set lagtimeout to '2147483646': its question asks for a whole number of seconds, written "
                    "ten times over (40 for 4 seconds), from -2147483640 to 2147483640; a run writes this value only "
                    "for an answer it reads as another number"},
        {.key = "lagtimeout",
         .value = "040",
         .refusal = "cannot set lagtimeout to '040': a run writes ten times a whole number of seconds here, from "
                    "-2147483648 to 2147483647, with no '+' and no leading zeros"},
        {.key = "laghelp_str", .value = "0.6", .written = "0.60", .answer = "1.6"},
        {.key = "laghelp_str", .value = "5", .written = "5.00", .answer = "6"},
        {.key = "laghelp_str", .value = "-0.5", .written = "-0.50", .answer = "0.5"},
        {.key = "laghelp_rst", .value = "0.25", .written = "0.25", .answer = "1.25"},
        {.key = "laghelp_str", .value = "-0", .written = "-0.00", .answer = "0.999"},
        {.key = "laghelp_str",
         .value = "999999999999999",
         .written = "999999999999999.00",
         .answer = "1000000000000000"},
        {.key = "laghelp_str",
         .value = "10000000000000000",
         .refusal = "cannot set laghelp_str to '10000000000000000': its question asks for a number with at most two "
                    "decimals (0.60), the answer minus 1; a run writes this value only for an answer it reads as "
                    "another number, or writes as another number than it less 1"},
        {.key = "laghelp_rst", .value = "", .refusal = "!"},
        {.key = "gamemode", .value = "2", .written = "2", .answer = "2"},
        {.key = "gamemode",
         .value = "3",
         .refusal = "cannot set gamemode to '3': it names no preset: a run writes 0, 1 or 2"},
        {.key = "gamemode", .value = "c", .refusal = "!"},
        {.key = "qelsickremove", .value = "-7", .written = "-7", .answer = "-7"},
        {.key = "qelsickremove",
         .value = "01",
         .refusal = "cannot set qelsickremove to '01': a run writes a whole number here, from -2147483648 to "
                    "2147483647, with no '+' and no leading zeros"},
        {.key = "lagverbose", .value = "2147483648", .refusal = "!"},
        {.key = "lagverbose", .value = "+1", .refusal = "!"},
        {.key = "lagpeak", .value = "300", .written = "300", .answer = "300"},
        {.key = "lagpent", .value = "-0.5", .written = "-0.5", .answer = "-0.5"},
        {.key = "lagpeak",
         .value = "3OO",
         .refusal = "cannot set lagpeak to '3OO': its question asks for a number; the dialogue (qelini) writes any "
                    "other word, with a note"},
        {.key = "lagpeak", .value = "", .refusal = "cannot set lagpeak to '': its question asks for a number"},
        {.key = "lagpeak", .value = "1 2", .refusal = "!"},
        {.key = "noqelhelp", .value = "1", .written = "1", .answer = "1"},
        {.key = "noqelhelp",
         .value = "2",
         .refusal = "cannot set noqelhelp to '2': its question asks for 1 or 0; the dialogue (qelini) writes any other "
                    "word, with a note"},
        {.key = "qelmanageobservers", .value = "yes", .refusal = "!"},
    };
    // Not of the form [-]digits[.d[d]]: refused with what the question asks for.
    for (const std::string value : {"0.123", "6e-1", "+0.6", ".6", "1.", "1.x", "1.2.3"}) {
        // Several of these are numbers to a lenient parser, 6e-1 being 0.6, so the test shows that
        // the form is checked and not just the number.
        const ValueToSet set = value_to_set(*find_key("laghelp_str"), value);
        EXPECT_FALSE(set.taken()) << value;
        // A refusal leaves no answer behind that a caller could go on to use.
        EXPECT_EQ(set.answer, "") << value;
        // The message quotes the value exactly as it was given, with nothing trimmed or rewritten.
        EXPECT_EQ(set.refusal, "cannot set laghelp_str to '" + value +
                                   "': its question asks for a number with at most two decimals (0.60), the answer "
                                   "minus 1");
    }
    for (const ValueRow& row : rows) {
        const ValueToSet set = value_to_set(*find_key(row.key), row.value);
        const std::string shown = std::string(row.key) + "=" + row.value;
        // An empty refusal in the row means the value must be taken; comparing the refusal first
        // puts the reason in the failure message when it is not.
        if (std::string(row.refusal).empty()) {
            EXPECT_EQ(set.refusal, "") << shown;
            EXPECT_EQ(set.value, row.written) << shown;
            EXPECT_EQ(set.answer, row.answer) << shown;
        } else {
            EXPECT_FALSE(set.taken()) << shown;
            EXPECT_EQ(set.answer, "") << shown;
            if (std::string(row.refusal) != "!") {  // "!": refused, the text given by a row of its kind
                EXPECT_EQ(set.refusal, row.refusal) << shown;
            } else {
                // A search back from position 0 can match only at the start, so this checks the
                // opening words and leaves the rest to the rows that give the text in full.
                EXPECT_EQ(set.refusal.rfind("cannot set " + std::string(row.key) + " to '", 0), 0U) << set.refusal;
            }
        }
    }
}

// Builds the changes in the order given, without sorting, so that a row can ask for keys in
// another order than a run writes them. Each value goes through value_to_set first, as the changes
// carry its result and not the bare text.
std::vector<SettingChange> changes_of(const std::vector<std::pair<const char*, const char*>>& values) {
    std::vector<SettingChange> changes;
    for (const auto& [key, value] : values) {
        changes.push_back({.row = find_key(key), .set = value_to_set(*find_key(key), value)});
        // A refused value here would be a mistake in the table of files, so it is reported by its
        // own reason before the comparison of texts fails less clearly.
        EXPECT_TRUE(changes.back().set.taken()) << changes.back().set.refusal;
    }
    return changes;
}

// A rejected pass leaves its four lines in the file, so this one holds two passes and no gamemode
// line. The values of the first, 500, 50, 0.50 and 0.50, differ from those of the accepted pass
// after it, which shows up an edit made in the wrong pass.
const std::string custom_two_passes = "pingmax 500\npingmin 50\nlaghelp_str 0.50\nlaghelp_rst 0.50\n" +
                                      testing::accepted_records + testing::later_records;

// One file, the values asked for together, and the outcome. The fields after the outcome are read
// for some outcomes only, and the others leave them at their defaults.
struct FileRow {
    const char* name;
    std::string before;
    // Several changes are applied as one request: if one cannot be made, the outcome is that of
    // the whole row and no text is compared.
    std::vector<std::pair<const char*, const char*>> values;
    Outcome outcome = Outcome::changed;
    std::string after{};   // for changed; unchanged: the file as it was
    // The old and new value of each changed key with its meaning, one line each, in the order a
    // run writes the keys.
    std::string lines{};   // the change lines
    // Counted from 1, the line where the file stops being one that a run could have written.
    std::size_t line = 0;  // not_run_shape
    std::string reason{};  // not_run_shape
};

// A custom-pass key needs a file that has passes, and a preset asked for together with such a key
// is refused too, since setting the preset drops the passes. In a custom file the accepted pass is
// the one that changes: pingmax goes from 1000 to 800 while the rejected 500 stays. The meanings
// follow the values as they will be: lagpent 9 is explained as invulnerability because
// qelsickremove becomes 0 in the same request.
TEST(SettingsWithChanges, IsTheFileTheDialogueWritesWithTheChangedAnswers) {
    using testing::later_records;
    // The unchanged row asks for laghelp_str 0.25, which the accepted pass already has although
    // the rejected one has 0.50, so the comparison is with the last pass. The broken-off row takes
    // its reason from read_settings instead of repeating the words, which ties the two functions
    // to one wording.
    const FileRow rows[] = {
        {.name = "a later key and a custom-pass key of a preset file",
         .before = testing::complete_settings,
         .values = {{"lagpeak", "300"}, {"laghelp_str", "0.6"}},
         .outcome = Outcome::no_custom_pass},
        {.name = "two later keys, the change lines in a run's order",
         .before = testing::complete_settings,
         .values = {{"noqelhelp", "1"}, {"lagtimeout", "40"}, {"qelsickremove", "0"}},
         .after = "gamemode 2\nlagpeak 1000\nlagtimeout 40\nlagbare 60\nqelsickremove 0\nlagpent 4\nlagsick 1\n"
                  "qelmanageobservers 1\nlaginvisible 1\nlagverbose 0\nlagslag 1\nlagsuicide 1\nnoqelhelp 1\n",
         .lines = "lagtimeout 30 -> 40: 4 seconds of packet loss before a high-ping player gets lag sickness\n"
                  "qelsickremove 1 -> 0: frozen players stay in the game, invulnerable\n"
                  "noqelhelp 0 -> 1: players may not open Qel's help menu\n"},
        {.name = "the meaning of lagpent by the new qelsickremove",
         .before = testing::complete_settings,
         .values = {{"lagpent", "9"}, {"qelsickremove", "0"}},
         .after = "gamemode 2\nlagpeak 1000\nlagtimeout 30\nlagbare 60\nqelsickremove 0\nlagpent 9\nlagsick 1\n"
                  "qelmanageobservers 1\nlaginvisible 1\nlagverbose 0\nlagslag 1\nlagsuicide 1\nnoqelhelp 0\n",
         .lines = "qelsickremove 1 -> 0: frozen players stay in the game, invulnerable\n"
                  "lagpent 4 -> 9: lag-sick players are invulnerable for 9 seconds\n"},
        {.name = "the preset of a preset file",
         .before = testing::complete_settings,
         .values = {{"gamemode", "0"}},
         .after = "gamemode 0\n" + later_records,
         .lines = "gamemode 2 -> 0: the preset Normal Mode; what it sets is the add-on's\n"},
        {.name = "a custom-pass key of a preset file",
         .before = testing::complete_settings,
         .values = {{"pingmin", "80"}},
         .outcome = Outcome::no_custom_pass},
        {.name = "the accepted pass of a custom file, the rejected one as it was",
         .before = custom_two_passes,
         .values = {{"pingmax", "800"}, {"laghelp_rst", "1"}},
         .after = "pingmax 500\npingmin 50\nlaghelp_str 0.50\nlaghelp_rst 0.50\npingmax 800\npingmin 100\n"
                  "laghelp_str 0.25\nlaghelp_rst 1.00\n" +
                  later_records,
         .lines = "pingmax 1000 -> 800: delta pings up to 800 are adjusted for; larger ones count as 800\n"
                  "laghelp_rst 0.25 -> 1.00: a high-ping player receives at best his regular damage divided by 2 "
                  "(the answer 2, less 1)\n"},
        {.name = "a preset for a custom file drops its passes",
         .before = custom_two_passes,
         .values = {{"gamemode", "1"}, {"lagbare", "30"}},
         .after = "gamemode 1\nlagpeak 1000\nlagtimeout 30\nlagbare 30\nqelsickremove 1\nlagpent 4\nlagsick 1\n"
                  "qelmanageobservers 1\nlaginvisible 1\nlagverbose 0\nlagslag 1\nlagsuicide 1\nnoqelhelp 0\n",
         .lines = "gamemode (none) -> 1: the preset Expert Mode; what it sets is the add-on's\n"
                  "lagbare 60 -> 30: 30 seconds before a player can get lag sickness again\n"},
        {.name = "a preset and a custom-pass key at once",
         .before = custom_two_passes,
         .values = {{"pingmax", "800"}, {"gamemode", "1"}},
         .outcome = Outcome::no_custom_pass},
        {.name = "every value already the one asked for",
         .before = custom_two_passes,
         .values = {{"laghelp_str", "0.25"}, {"lagpeak", "1000"}},
         .outcome = Outcome::unchanged},
        {.name = "a file of CR LF lines",
         .before = with_crlf(testing::complete_settings),
         .values = {{"lagsick", "2"}},
         .after = with_crlf("gamemode 2\nlagpeak 1000\nlagtimeout 30\nlagbare 60\nqelsickremove 1\nlagpent 4\n"
                            "lagsick 2\nqelmanageobservers 1\nlaginvisible 1\nlagverbose 0\nlagslag 1\nlagsuicide 1\n"
                            "noqelhelp 0\n"),
         .lines = "lagsick 1 -> 2: lag sickness lasts 2 seconds after invulnerability wears off\n"},
        {.name = "a file broken off",
         .before = testing::broken_off_settings,
         .values = {{"lagpeak", "300"}},
         .outcome = Outcome::not_run_shape,
         .line = 3,
         .reason = read_settings(testing::broken_off_settings).breaks.front().reason},
    };
    for (const FileRow& row : rows) {
        const ChangedSettings changed = settings_with_changes(row.before, changes_of(row.values));
        EXPECT_EQ(changed.outcome, row.outcome) << row.name;
        // Text and change lines are compared for this outcome alone; for an unchanged file or a
        // refused pass key the outcome says everything the row expects.
        if (row.outcome == Outcome::changed) {
            EXPECT_EQ(changed.text, row.after) << row.name;
            EXPECT_EQ(change_lines(changed), row.lines) << row.name;
        }
        // A file that is not of a run's shape must be refused at the same place and for the same
        // reason that the reader gives.
        if (row.outcome == Outcome::not_run_shape) {
            EXPECT_EQ(changed.line, row.line) << row.name;
            EXPECT_EQ(changed.reason, row.reason) << row.name;
        }
    }
}

}  // namespace
}  // namespace qelini

namespace qelini {
namespace {

// Opened in binary, because text mode on Windows would turn CR LF into LF and the comparisons here
// are byte for byte. A file that cannot be opened gives an empty string, which is not of a run's
// shape and so is left out by the caller.
std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every complete qel.ini the golden cases expect, and each again with CR LF
// line ends.
std::vector<std::pair<std::string, std::string>> complete_golden_files() {
    // Each pair is a name for failure messages and the text itself. The name matters because the
    // directory is walked in no fixed order.
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(QELINI_CASES_DIR)) {
        const std::filesystem::path path = entry.path() / "expected_qel.ini";
        // A case without an expected settings file has nothing to change and is passed over.
        if (!std::filesystem::exists(path)) {
            continue;
        }
        const std::string text = file_text(path);
        // Files that break off or were written otherwise are left out: a change to one of them is
        // refused, so the checks on the new text would not apply.
        if (read_settings(text).run_shape()) {
            files.emplace_back(entry.path().filename().string(), text);
            files.emplace_back(entry.path().filename().string() + " in CR LF", with_crlf(text));
        }
    }
    return files;
}

// Values each key takes; the first that differs from the file's is set.
const std::vector<std::pair<const char*, std::vector<const char*>>> values_to_try = {
    {"gamemode", {"0", "1", "2"}},   {"pingmax", {"300", "301"}},   {"pingmin", {"20", "21"}},
    {"laghelp_str", {"0.6", "0.7"}}, {"laghelp_rst", {"1.5", "2"}}, {"lagpeak", {"450", "451"}},
    {"lagtimeout", {"40", "-20"}},   {"lagbare", {"15", "16"}},     {"qelsickremove", {"0", "1"}},
    {"lagpent", {"2.5", "3"}},       {"lagsick", {"7", "8"}},       {"qelmanageobservers", {"0", "1"}},
    {"laginvisible", {"0", "1"}},    {"lagverbose", {"1", "0"}},    {"lagslag", {"0", "1"}},
    {"lagsuicide", {"0", "1"}},      {"noqelhelp", {"1", "0"}},
};

// Splits at LF alone, so the CR of a CR LF file stays at the end of its line. The helpers below
// count on that to put a file together again with its own line ends.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// `text` with the value of the last line of `key` replaced: what a set of
// any key but the game mode must leave, every other byte as it was.
std::string with_last_value(const std::string& text, std::string_view key, const std::string& value) {
    std::vector<std::string> lines = lines_of(text);
    // Searched from the end, because a custom file repeats the pass keys and the last pass is the
    // accepted one.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        // The key is what stands before the first space. A line without a space is compared whole,
        // as find then gives npos.
        if (line->substr(0, line->find(' ')) == key) {
            // The whole line is written anew, so its CR has to be remembered: "lagpeak 1000\r"
            // becomes "lagpeak 450\r".
            const bool cr = !line->empty() && line->back() == '\r';
            *line = std::string(key) + " " + value + (cr ? "\r" : "");
            // Stopping at the first match from the end keeps the same key in earlier, rejected
            // passes as it was.
            break;
        }
    }
    std::string joined;
    for (const std::string& line : lines) {
        // Each line gets an LF back, the last one included, which is right for complete files
        // because they end in a line end.
        joined += line + "\n";
    }
    return joined;
}

// A preset file of the later lines of `text`.
std::string as_preset(const std::string& text, const std::string& digit) {
    // One CR is enough to decide, since the callers pass files of a run's shape and those do not
    // mix their line ends.
    const bool cr = text.find('\r') != std::string::npos;
    std::string preset = "gamemode " + digit + (cr ? "\r\n" : "\n");
    for (const std::string& line : lines_of(text)) {
        const KeyRow* row = find_key(line.substr(0, line.find(' ')));
        // Keeps the twelve later lines and drops both the passes and an old gamemode line, as the
        // new preset line stands in their place.
        if (row != nullptr && row->part == RunPart::later_question) {
            // The kept lines still carry their own CR, so only the first line needed the choice of
            // line end.
            preset += line + "\n";
        }
    }
    return preset;
}

// The in-memory run writes LF alone, so a CR LF file is brought to that form before it is
// compared. The text is taken by value and the caller's copy stays as it was.
std::string without_cr(std::string text) {
    std::erase(text, '\r');
    return text;
}

// The answers two files are made of that differ, by their place.
std::vector<std::pair<std::string, std::string>> differing_answers(const std::string& a, const std::string& b) {
    // Answers are compared place by place, so one that is added or lost shifts those after it and
    // shows up as several differences. A result of one pair therefore means that a single answer
    // was replaced.
    const std::vector<std::string> first = lines_of(answers_for_settings(a).answers);
    const std::vector<std::string> second = lines_of(answers_for_settings(b).answers);
    std::vector<std::pair<std::string, std::string>> differing;
    // Runs to the longer list, so an answer present on one side alone is paired with "(none)" and
    // not overlooked.
    for (std::size_t i = 0; i < std::max(first.size(), second.size()); ++i) {
        const std::string x = i < first.size() ? first[i] : "(none)";
        const std::string y = i < second.size() ? second[i] : "(none)";
        if (x != y) {
            differing.emplace_back(x, y);
        }
    }
    return differing;
}

// Sets each key once in every complete golden file and checks the result twice: against a simple
// text edit made here, and against what the dialogue itself writes when it is run on the answers
// found for the changed file.
TEST(SettingsWithChanges, OfEveryKeyInEveryGoldenFileIsWhatTheDialogueWritesForTheOneAnswerChanged) {
    const auto files = complete_golden_files();
    // Without this, a wrong or empty directory would let the loops pass with nothing checked.
    ASSERT_FALSE(files.empty());
    for (const auto& [name, before] : files) {
        const SettingsReading reading = read_settings(before);
        for (const auto& [key, values] : values_to_try) {
            const KeyRow& row = *find_key(key);
            const std::string shown = name + ", " + key;
            std::string current;
            // Later lines overwrite earlier ones, so this ends as the value in the last line of
            // the key, the accepted pass's in a custom file. It stays empty when the file lacks
            // the key, and then the first candidate is taken.
            for (const SettingsLine& line : reading.lines) {
                current = line.key == key ? std::string(line.value) : current;
            }
            const char* value = nullptr;
            for (const char* candidate : values) {
                // Compared in written form: 0.6 would look different from a file's 0.60 although
                // setting it changes nothing. Two distinct candidates are enough, as the file's
                // value can equal one at most.
                if (value == nullptr && value_to_set(row, candidate).value != current) {
                    value = candidate;
                }
            }
            // Both the call below and the expected preset text read this pointer, so the test
            // stops here if no candidate differs.
            ASSERT_NE(value, nullptr) << shown;
            const ValueToSet set = value_to_set(row, value);
            const ChangedSettings changed = settings_with_changes(before, {{.row = &row, .set = set}});
            // A preset file has no pass to hold the key, so the refusal is the whole expectation
            // and there is no new text to look at.
            if (row.part == RunPart::custom_pass && reading.passes == 0) {
                EXPECT_EQ(changed.outcome, Outcome::no_custom_pass) << shown;
                continue;
            }
            ASSERT_EQ(changed.outcome, Outcome::changed) << shown;
            // Every other line as it was; a custom file of a preset holds the
            // later lines alone.
            const bool drops_passes = row.part == RunPart::game_mode && reading.passes > 0;
            // The preset helper gets the digit as given; the line edit gets set.value, the written
            // form, so that 0.6 is expected as 0.60.
            EXPECT_EQ(changed.text, drops_passes ? as_preset(before, value) : with_last_value(before, key, set.value))
                << shown;
            // The file the dialogue writes for its answers, without a note on
            // the changed one, which is the only answer changed.
            const testing::RunResult run = testing::run_in_memory(answers_for_settings(changed.text).answers);
            // Status 0 means that the answers carried the dialogue to its end.
            EXPECT_EQ(run.status, 0) << shown;
            EXPECT_EQ(run.records, without_cr(changed.text)) << shown;
            // Looks for the note on the changed answer alone, since a golden file may hold other
            // values that earn notes of their own.
            EXPECT_EQ(run.errors.find("the answer to " + std::string(key) + ", \"" + set.answer + "\""),
                      std::string::npos)
                << run.errors;
            // Dropping passes removes many answers at once, so the rule of one replaced answer
            // holds only when the passes stay or there were none.
            if (!drops_passes) {
                const auto differing = differing_answers(before, changed.text);
                // Ends the test on a wrong count, as front() below needs an element.
                ASSERT_EQ(differing.size(), 1U) << shown;
                EXPECT_EQ(differing.front().second, set.answer) << shown;
            }
        }
    }
}

}  // namespace
}  // namespace qelini
