// Through the real binary: --check on answers that are clean, that get
// notes, and that end early. Its standard output is the qel.ini a real run of
// the same answers writes, byte for byte; nothing is created or changed in
// the directory; standard error holds the notes alone.
#include <gtest/gtest.h>

#include <string>

#include "binary_run.hpp"
#include "stop_messages.hpp"

namespace qelini {
namespace {

using testing::run_binary;
using testing::RunOptions;

// Begins with the preset's digit and a blank. The row with own values drops these two characters
// with substr(2) and puts "c", a pass and its accepting 1 in front of the same later answers.
const std::string expert = "1 1000 3 60 1 4 1 1 1 0 1 1 0\n";
// --check writes no qel.ini: its end of input claims none.
const std::string ended = "qelini: input ended before the dialogue was complete\n";

// Two statuses, because a note changes that of --check alone: an answer written as typed gives 4
// there and 0 in a real run. Input that ends early gives 1 in both, also when a note came before
// it.
struct Row {
    const char* name;
    std::string typed;
    int status;          // --check's
    int run_status;      // a real run's
    std::string errors;  // --check's standard error
};

TEST(CheckAnswers, PrintsTheFileARunWritesAndOnlyTheNotes) {
    const Row rows[] = {
        {.name = "clean answers", .typed = expert, .status = 0, .run_status = 0, .errors = ""},
        {.name = "clean own values",
         .typed = "c 1000 100 1.25 1.25 ok 1 " + expert.substr(2),
         .status = 0,
         .run_status = 0,
         .errors = ""},
        {.name = "a note on an answer",
         .typed = "1 1000 3 60 1 4 1 y 1 0 1 1 0\n",
         .status = 4,
         .run_status = 0,
         .errors = "qelini: the answer to qelmanageobservers, \"y\", is written as typed; the question asks for 1 or "
                   "0\n"},
        {.name = "a word too many, the only note",
         .typed = expert + "extra\n",
         .status = 4,
         .run_status = 0,
         .errors = "qelini: 1 word is left over after the last answer: \"extra\"; no question read it\n"},
        {.name = "input ended early", .typed = "1 1000 3", .status = 1, .run_status = 1, .errors = ended},
        {.name = "input ended early after a note",
         .typed = "1 1OOO 3",
         .status = 1,
         .run_status = 1,
         .errors =
             "qelini: the answer to lagpeak, \"1OOO\", is written as typed; the question asks for a number\n" + ended},
        {.name = "no input at all", .typed = "", .status = 1, .run_status = 1, .errors = ended},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunOptions check_options;
        check_options.arguments = {"--check"};
        const testing::BinaryRun check = run_binary(row.typed, check_options);
        // The real run of the same input supplies the text that --check must print, so the rows
        // hold no records. It is a separate run, and the listing checked below is that of the
        // --check run.
        const testing::BinaryRun run = run_binary(row.typed);
        EXPECT_EQ(check.status, row.status);
        EXPECT_EQ(run.status, row.run_status);
        EXPECT_EQ(check.output, run.settings) << "the file a run writes";
        EXPECT_EQ(check.errors, row.errors);
        EXPECT_EQ(check.files, "") << "nothing is created";
    }
}

TEST(CheckAnswers, InputThatIsNoAnswersEndsItWithStatusOneWhateverCameBefore) {
    const std::string nul(1, '\0');
    const std::string blanks(65537, ' ');
    std::string rejected;
    for (int pass = 0; pass < 100; ++pass) {
        rejected += " 1000 100 1.25 1.25 ok 0";
    }
    // The positions in the messages count bytes from 1. "1 1OOO 3" is 8 bytes long, so the NUL is
    // byte 9; the long word follows "1 " and starts at byte 3; the blanks follow "1 1000" and
    // start at byte 7. The last row's input is "c" and 100 passes, each closed by a rejecting 0.
    const struct {
        const char* name;
        std::string typed;
        std::string errors;
    } rows[] = {
        {"a NUL byte after a note", "1 1OOO 3" + nul + " 60",
         "qelini: the answer to lagpeak, \"1OOO\", is written as typed; the question asks for a number\n" +
             testing::nul_at(9)},
        {"the answer that runs on", "1 " + std::string(70000, 'a'), testing::runs_on_from(3)},
        {"blanks that run on", "1 1000" + blanks + "3", testing::blanks_from(7)},
        {"the 100th rejected pass", "c" + rejected, testing::passes_rejected},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RunOptions check_options;
        check_options.arguments = {"--check"};
        const testing::BinaryRun check = run_binary(row.typed, check_options);
        const testing::BinaryRun run = run_binary(row.typed);
        // The first row has a note before the NUL, which alone would give 4; input that is no
        // answers outranks it.
        EXPECT_EQ(check.status, 1);
        EXPECT_EQ(check.output, run.settings) << "the file a run writes";
        EXPECT_EQ(check.errors, testing::as_check_says(row.errors));
        EXPECT_EQ(check.files, "");
    }
}

// The three setups are a file with settings, a directory and a link that leads nowhere. The
// listing shows that the name is still there, but not what it holds, so the last run compares the
// bytes of the plain file.
TEST(CheckAnswers, NeverOpensQelIni) {
    RunOptions options;
    options.arguments = {"--check"};
    // Neither a file that any run would empty, nor one it would refuse.
    for (const char* setup : {"printf 'lagpeak 500\\n' > qel.ini", "mkdir qel.ini", "ln -s /nonexistent qel.ini"}) {
        SCOPED_TRACE(setup);
        options.setup = setup;
        const testing::BinaryRun check = run_binary(expert, options);
        EXPECT_EQ(check.status, 0);
        EXPECT_EQ(check.errors, "");
        EXPECT_EQ(check.files, "qel.ini\n");
    }
    options.setup = "printf 'lagpeak 500\\n' > qel.ini";
    EXPECT_EQ(run_binary(expert, options).settings, "lagpeak 500\n");
}

// Notes come before the failure to write, as the row with the closed output shows, and the failure
// decides the status. Output thrown away on purpose counts as written, so the last run ends with
// 0.
TEST(CheckAnswers, OutputThatCannotBeWrittenIsStatusThree) {
    RunOptions options;
    options.arguments = {"--check"};
    options.output = RunOptions::Output::device_full;
    const testing::BinaryRun full = run_binary(expert, options);
    EXPECT_EQ(full.status, 3);
    EXPECT_EQ(full.errors, "qelini: cannot write the settings to standard output: No space left on device\n");
    options.output = RunOptions::Output::closed;
    const testing::BinaryRun closed = run_binary(expert + "extra\n", options);
    EXPECT_EQ(closed.status, 3) << "over the notes' 4";
    EXPECT_EQ(closed.errors,
              "qelini: 1 word is left over after the last answer: \"extra\"; no question read it\n"
              "qelini: cannot write the settings to standard output: Bad file descriptor\n");
    options.output = RunOptions::Output::discarded;
    EXPECT_EQ(run_binary(expert, options).status, 0);
}

}  // namespace
}  // namespace qelini
