// Inputs far larger than any dialogue: the program must get through them to
// the end, or stop them where they cannot be an admin's answers, with the
// same memory as a small run.
#include <gtest/gtest.h>

#include <string>

#include "binary_run.hpp"
#include "fresh_directory.hpp"
#include "repetition.hpp"
#include "sample_answers.hpp"
#include "stop_messages.hpp"

namespace qelini {
namespace {

using testing::accepted_pass;
using testing::accepted_records;
using testing::BinaryRun;
using testing::blanks_from;
using testing::later_answers;
using testing::later_records;
using testing::nul_at;
using testing::passes_rejected;
using testing::repeated;
using testing::run_binary;
using testing::RunOptions;
using testing::runs_on_from;

// The count of repeats for a one-byte unit; rows with a longer unit divide by its length to stay
// near the same size. "y\n" is repeated 50,000,000 times, and the six whitespace bytes 16,666,666
// times, which makes 99,999,996 bytes.
constexpr std::size_t hundred_megabytes = 100U * 1000U * 1000U;

using Generated = RunOptions::Generated;

// The input is passed by address, so it has to outlive the call. Its parts are, in order, a
// beginning, a unit, how often the unit is repeated, and an ending.
BinaryRun run_on(const Generated& input) {
    RunOptions options;
    options.output = RunOptions::Output::discarded;
    options.generated_input = &input;
    return run_binary("", options);
}

// Peak memory must not grow with the input. Sanitizer builds keep freed
// memory in quarantine on purpose, so only their other checks count.
void expect_flat_memory(const BinaryRun& run) {
#if defined(__SANITIZE_ADDRESS__)
    (void)run;
#else
    // Measured once, at the first check, and reused by the later checks in the same process. This
    // small dialogue discards its output as run_on does, so the two peaks are comparable.
    static const long small_run_kib = [] {
        RunOptions options;
        options.output = RunOptions::Output::discarded;
        return run_binary("x" + accepted_pass + later_answers, options).peak_rss_kib;
    }();
    // One MiB of slack covers noise between runs, while holding even a hundredth of the
    // hundred-megabyte streams would nearly use it up and holding a tenth would fail.
    EXPECT_LE(run.peak_rss_kib, small_run_kib + 1024) << "peak RSS in KiB, a small run took " << small_run_kib;
#endif
}

TEST(HugeInputs, AWordWhoseRestIs64KiBIsCutToItsFirst255CharactersAndSaysSo) {
    // The "1 " answers gamemode, the generated word answers lagpeak, and answers_from supplies
    // what follows. The word is 255 + 65536 = 65791 bytes long, the number the first note must
    // report.
    const Generated input{"1 ", "a", 255 + 65536, testing::answers_from(later_answers, 1)};
    const auto run = run_on(input);
    EXPECT_EQ(run.status, 0);
    // The lagpeak record comes from the cut word, so the expected records of later_records are
    // taken from lagtimeout on.
    EXPECT_EQ(run.settings, "gamemode 1\nlagpeak " + std::string(255, 'a') + "\n" +
                                later_records.substr(later_records.find("lagtimeout")));
    EXPECT_EQ(run.errors, testing::new_file_note +
                              "qelini: the answer to lagpeak was 65791 bytes long; only its first 255 are written\n"
                              "qelini: the answer to lagpeak, \"" +
                              std::string(255, 'a') + "\", is written as typed; the question asks for a number\n");
    expect_flat_memory(run);
}

// Streams that never end and are no answers: each stops where it is seen,
// long before its end, with the answers before it in qel.ini.
TEST(HugeInputs, EndlessInputThatIsNoAnswersStopsTheDialogue) {
    // Built with an explicit length, because a string made from the literal "\0" would be empty.
    const std::string nul(1, '\0');
    // The leading blank separates each repeat from what precedes it, and the final 0 is the answer
    // that turns the pass down.
    const std::string rejected_pass = " 1000 100 1.25 1.25 ok 0";
    const std::string yes_records = "pingmax y\npingmin y\nlaghelp_str -1.00\nlaghelp_rst -1.00\n";
    const std::string last_yes_notes =
        "qelini: the answer to pingmax, \"y\", is written as typed; the question asks for a number\n"
        "qelini: the answer to pingmin, \"y\", is written as typed; the question asks for a number\n"
        "qelini: the answer to laghelp_str, \"y\", is read as 0; -1.00 is written\n"
        "qelini: the answer to laghelp_rst, \"y\", is read as 0; -1.00 is written\n";
    // No pass follows the 100th: its answer is not said to begin one.
    const std::string yes_notes =
        last_yes_notes + "qelini: the answer to the acceptance question, \"y\", is not 1; another pass follows\n";
    struct Row {
        const char* name;
        Generated input;
        std::string settings;
        std::string errors;
    };
    // Positions in the expected messages count bytes from 1: "1 1000\n" is seven bytes, so the
    // first NUL is byte 8, and the endless word after "1 " begins at byte 3. The last row offers
    // 100,000 passes but expects the records of 100, so the accepted pass behind them is not
    // reached.
    const Row rows[] = {
        {"zeros, as from /dev/zero", {"", nul, hundred_megabytes, ""}, "", nul_at(1)},
        {"zeros after two answers", {"1 1000\n", nul, hundred_megabytes, ""}, "gamemode 1\nlagpeak 1000\n", nul_at(8)},
        {"one endless word", {"1 ", "a", hundred_megabytes, later_answers}, "gamemode 1\n", runs_on_from(3)},
        {"the same line over and over, as from yes",
         {"", "y\n", hundred_megabytes / 2, ""},
         repeated(yes_records, 100),
         repeated(yes_notes, 99) + last_yes_notes + passes_rejected},
        {"empty lines over and over, as from yes ''", {"", "\n", hundred_megabytes, ""}, "", blanks_from(1)},
        {"a hundred megabytes of whitespace after an answer",
         {"1", " \t\r\n\v\f", hundred_megabytes / 6, later_answers},
         "gamemode 1\n",
         blanks_from(2)},
        {"a rejected pass over and over",
         {"x", rejected_pass, 100'000, accepted_pass + later_answers},
         repeated(accepted_records, 100),
         passes_rejected},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto run = run_on(row.input);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.settings, row.settings);
        EXPECT_EQ(run.errors, testing::in_fresh_directory(row.errors));
        EXPECT_EQ(run.files, "qel.ini\n");
        expect_flat_memory(run);
    }
}

TEST(HugeInputs, SixtyFourKiBOfWhitespaceBeforeAnAnswerAreSkipped) {
    // 16,384 repeats of four blanks give exactly 65,536 bytes. They take the place of the
    // separator that substr(1) drops from the front of later_answers.
    const Generated input{"1", " \t\r\n", 65536 / 4, later_answers.substr(1)};
    const auto run = run_on(input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.settings, "gamemode 1\n" + later_records);
    EXPECT_EQ(run.errors, testing::new_file_note);
    expect_flat_memory(run);
}

TEST(HugeInputs, NinetyNineRejectedPassesThenAnAcceptedOne) {
    // With the accepted pass this makes 100, the last pass a run allows; a hundredth rejection
    // would end it with passes_rejected. Rejected passes leave their records too, hence passes + 1
    // copies.
    const std::size_t passes = 99;
    const Generated input{"x", " 1000 100 1.25 1.25 ok 0", passes, accepted_pass + later_answers};
    const auto run = run_on(input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.settings, repeated(accepted_records, passes + 1) + later_records);
    EXPECT_EQ(run.errors, testing::new_file_note);
    expect_flat_memory(run);
}

}  // namespace
}  // namespace qelini
