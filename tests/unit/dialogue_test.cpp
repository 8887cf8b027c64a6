/*
 * Runs the whole dialogue against a console and a settings destination held in memory, then checks
 * the exit status, the records, the screen text and the error text. Tests of the answers go
 * through run_in_memory, while those of the destination call run_program with a callable that
 * opens it, so that they can refuse the opening, a record or the close. Together they fix an
 * order: banner, opening, answers with their records, the last of the screen text, then one close.
 * A failure of the destination outranks the other outcomes in the exit status.
 */
#include "dialogue/driver.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "dialogue/exit_status.hpp"
#include "memory_dialogue.hpp"
#include "sample_answers.hpp"

namespace qelini {
namespace {

using testing::accepted_pass;
using testing::later_answers;
using testing::later_records;
using testing::run_in_memory;

// This must match the console text character for character, because after_menu searches for it. If
// it is not found, after_menu returns an empty string and the tests that look at the text behind
// the menu fail.
const std::string menu_prompt = "Choose (0-2) or any other key to enter in your own values: ";
const std::string lagpeak_text = "At what ping level will you cause HPB's to receive lag\n";

// What follows the menu prompt on the console.
std::string after_menu(const std::string& output) {
    const auto at = output.find(menu_prompt);
    return at == std::string::npos ? "" : output.substr(at + menu_prompt.size());
}

TEST(GameMode, DigitsZeroToTwoArePresetsAndGoStraightOnWithoutClearing) {
    for (const char preset : {'0', '1', '2'}) {
        const auto run = run_in_memory(std::string(1, preset) + later_answers);
        EXPECT_EQ(run.status, exit_complete);
        EXPECT_EQ(run.records, std::string("gamemode ") + preset + "\n" + later_records);
        // With position 0, rfind can match only at the very start, so this asks whether the text
        // begins with the first later question and nothing, such as a cleared screen, comes before
        // it.
        EXPECT_EQ(after_menu(run.output).rfind(lagpeak_text, 0), 0U) << "preset " << preset;
    }
}

TEST(GameMode, AnyOtherCharacterStartsTheOwnValuesOnAClearedScreen) {
    // '/' and '3' are the neighbours of the range '0' to '2' and catch a bound that is off by one.
    // '\x80' and '\xff' are negative where char is signed, and '\xff' then equals -1, the usual
    // value of EOF, so it must not be taken for the end of the input.
    for (const char choice : {'7', 'x', '-', '3', '/', '\x80', '\xff'}) {
        const auto run = run_in_memory(std::string(1, choice) + accepted_pass + later_answers);
        EXPECT_EQ(run.status, exit_complete);
        EXPECT_EQ(run.records, testing::accepted_records + later_records)
            << "choice code " << static_cast<int>(static_cast<unsigned char>(choice));
        // The screen is cleared by 24 newlines, which must come directly after the prompt and
        // before the heading.
        EXPECT_EQ(after_menu(run.output).rfind(std::string(24, '\n') + "Grizzle[KNX]", 0), 0U);
    }
}

TEST(Closing, ACompleteRunEndsWithTheClosingLine) {
    const auto run = run_in_memory("2" + later_answers);
    const std::string closing = "This concludes the QEL.INI file creation process.\n";
    // If the output were shorter than the closing line, the unsigned subtraction below would wrap
    // and substr would throw, so the test stops here instead.
    ASSERT_GE(run.output.size(), closing.size());
    EXPECT_EQ(run.output.substr(run.output.size() - closing.size()), closing);
    EXPECT_EQ(run.errors, "");
}

TEST(EndOfInput, StopsAtTheReadKeepsTheRecordsAndSaysSo) {
    struct Case {
        std::string typed;
        std::string records;
    };
    // The rows end the input at different reads: before the menu choice, on blanks alone, between
    // two later answers, inside the own values, after a rejected pass, and just before the last
    // answer. Records already written stay as they are, with their conversions: the 3 gives
    // lagtimeout 30 and the 1.25 gives 0.25.
    const Case cases[] = {
        {"", ""},
        {"\n \n", ""},
        {"1 1000 3", "gamemode 1\nlagpeak 1000\nlagtimeout 30\n"},
        {"x 1000 100 1.25", "pingmax 1000\npingmin 100\nlaghelp_str 0.25\n"},
        {"x 1000 100 1.25 1.25", "pingmax 1000\npingmin 100\nlaghelp_str 0.25\nlaghelp_rst 0.25\n"},
        // A rejected pass and then nothing: no endless passes.
        {"x 1000 100 1.25 1.25 ok 0", "pingmax 1000\npingmin 100\nlaghelp_str 0.25\nlaghelp_rst 0.25\n"},
        {"1 1000 3 60 1 4 1 1 1 0 1 1", "gamemode 1\n" + testing::later_records_before_the_last},
    };
    for (const auto& c : cases) {
        const auto run = run_in_memory(c.typed);
        EXPECT_EQ(run.status, exit_input_ended) << "input: " << c.typed;
        EXPECT_EQ(run.records, c.records) << "input: " << c.typed;
        EXPECT_EQ(run.errors,
                  "qelini: input ended before the dialogue was complete; "
                  "qel.ini holds only the answers given so far\n");
        // The prompt that was waiting for an answer is finished with a newline. Calling back()
        // needs a text that is not empty, which holds even for empty input because the banner is
        // shown before the first read.
        EXPECT_EQ(run.output.back(), '\n');
        EXPECT_EQ(run.output.find("This concludes"), std::string::npos);
    }
}

TEST(Settings, FailedCreationEndsRightAfterTheBannerWithTheReason) {
    testing::MemoryConsole memory("1" + later_answers);
    // The callable stands in for opening the file. It returns a destination with a reason for
    // refusal and no sink, so there is nowhere to write a record.
    const int status = run_program(memory.console, [] {
        SettingsDestination destination;
        destination.refusal = "Is a directory";
        return destination;
    });
    EXPECT_EQ(status, exit_settings_failed);
    const std::string banner_end = "THIS SHOULD ONLY BE USED ON QEL v0.92 AND ABOVE!!\n\n";
    const std::string text = memory.output.text;
    // 34 is the length of the error line with its newline, so the slice covers the end of the
    // banner and that line and shows that nothing stands between them. A change to the wording of
    // the line must change this number too.
    EXPECT_EQ(text.substr(text.size() - banner_end.size() - 34), banner_end + "Error creating the QEL.INI file!!\n");
    EXPECT_EQ(memory.errors.text, "qelini: cannot create qel.ini: Is a directory\n");
    EXPECT_EQ(memory.input.delivered(), 0U) << "no answer is read";
}

TEST(Settings, AFailedCloseIsNeverReportedAsSuccess) {
    // Records are accepted as usual and only the close fails, the way a full disk may show itself
    // only at the end.
    struct FailingClose final : MemorySettings {
        using MemorySettings::MemorySettings;
        bool close(std::string& reason) override {
            reason = "qel.ini was not written completely: No space left on device";
            return false;
        }
    };
    // One input completes the dialogue and the other ends early. Both must give
    // exit_settings_failed, so a failed close takes the place of success as well as of
    // exit_input_ended.
    for (const std::string& typed : {"1" + later_answers, std::string("1 1000")}) {
        testing::MemoryConsole memory(typed);
        std::string records;
        const int status = run_program(memory.console, [&records] {
            SettingsDestination destination;
            destination.sink = std::make_unique<FailingClose>(records);
            return destination;
        });
        EXPECT_EQ(status, exit_settings_failed);
        // This searches instead of comparing the whole text, so other lines on standard error,
        // such as the one about input that ended, do not matter here.
        EXPECT_NE(memory.errors.text.find("qelini: qel.ini was not written completely: No space left on device\n"),
                  std::string::npos);
    }
}

// What a destination saw of its closes; it outlives the destination, which
// the run destroys before it returns.
struct ClosesSeen {
    // Kept outside the sink because the count is read after run_program has returned, when the
    // sink no longer exists.
    int closes = 0;
    std::string shown_at_close;  // the console text at the last close
};

// A settings destination that refuses its `refused_at`-th record (never, at
// 0) and notes, when it is closed, what the console had shown by then.
class WatchedSettings final : public SettingsSink {
public:
    WatchedSettings(const testing::MemorySink& output, int refused_at, ClosesSeen& seen)
        : output_(output), refused_at_(refused_at), seen_(seen) {}

    void write_setting(std::string_view key, std::string_view value) override {
        // The count goes up before it is compared, so the first record is number 1 and a
        // refused_at of 0 never matches. The throw comes before the append, so a refused record
        // leaves nothing in `records`.
        if (++written_ == refused_at_) {
            throw SettingsWriteFailed("writing qel.ini failed at the " + std::string(key) + " record");
        }
        records.append(key).append(1, ' ').append(value).append(1, '\n');
    }
    bool close(std::string&) override {
        ++seen_.closes;
        // The text is copied at the moment of the close. Anything the console showed later would
        // be missing from the copy, and that is how the test notices a close that came too early.
        seen_.shown_at_close = output_.text;
        return true;
    }

    std::string records;

private:
    // A reference, not a copy, so that close sees what the console has shown up to then; the
    // console must therefore outlive this sink.
    const testing::MemorySink& output_;
    int refused_at_;
    ClosesSeen& seen_;
    int written_ = 0;
};

// However the dialogue ends, the destination it was handed is closed, once,
// and only after everything the console showed is on the screen: a close can
// wait for the disk, and the admin reads the end of the run meanwhile.
TEST(Settings, TheDestinationIsClosedOnceAfterTheScreenIsUpToDate) {
    struct Case {
        const char* name;
        std::string typed;
        int refused_at;
        int status;
        std::string shown_last;  // how the console text ends
        std::string errors;
    };
    // With the preset "1" the records are gamemode, lagpeak and lagtimeout in that order, so
    // refusing the third stops at lagtimeout. The two runs that break off both end on the timeout
    // prompt with a newline added, one because no answer came and the other because its record was
    // refused.
    const Case cases[] = {
        {.name = "a complete run",
         .typed = "1" + later_answers,
         .refused_at = 0,
         .status = exit_complete,
         .shown_last = "This concludes the QEL.INI file creation process.\n",
         .errors = ""},
        {.name = "the input ends",
         .typed = "1 1000",
         .refused_at = 0,
         .status = exit_input_ended,
         .shown_last = "(Example 3) : \n",
         .errors =
             "qelini: input ended before the dialogue was complete; qel.ini holds only the answers given so far\n"},
        {.name = "the third record is refused",
         .typed = "1" + later_answers,
         .refused_at = 3,
         .status = exit_settings_failed,
         .shown_last = "(Example 3) : \n",
         .errors = "qelini: writing qel.ini failed at the lagtimeout record; the dialogue is stopped\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::MemoryConsole memory(c.typed);
        ClosesSeen seen;
        const int status = run_program(memory.console, [&memory, &seen, &c] {
            SettingsDestination destination;
            destination.sink = std::make_unique<WatchedSettings>(memory.output, c.refused_at, seen);
            return destination;
        });
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(memory.errors.text, c.errors);
        // One close is expected on every path, also after a refused record; 0 would mean the
        // destination was dropped without being closed.
        EXPECT_EQ(seen.closes, 1);
        const std::string& shown = seen.shown_at_close;
        ASSERT_GE(shown.size(), c.shown_last.size());
        EXPECT_EQ(shown.substr(shown.size() - c.shown_last.size()), c.shown_last);
    }
}

// The opening may wait (for a lease, say); the banner is on the screen while
// it does.
TEST(Settings, TheBannerIsOnTheScreenBeforeTheOpening) {
    testing::MemoryConsole memory("1" + later_answers);
    std::string shown_at_opening;
    run_program(memory.console, [&memory, &shown_at_opening] {
        // The callable runs at the moment of opening, so this copy holds just what was on the
        // screen by then. The destination it returns is empty, and the status of the run is not
        // looked at.
        shown_at_opening = memory.output.text;
        return SettingsDestination{};
    });
    const std::string banner_end = "THIS SHOULD ONLY BE USED ON QEL v0.92 AND ABOVE!!\n\n";
    ASSERT_GE(shown_at_opening.size(), banner_end.size());
    // The text must end with the banner, so the menu has not been shown before the opening either.
    EXPECT_EQ(shown_at_opening.substr(shown_at_opening.size() - banner_end.size()), banner_end);
}

}  // namespace
}  // namespace qelini
