// Through the real binary: the typical mistakes of a new user, typing or
// scripting, and the exact notes (or none) each gives on standard error,
// with the records and the status as they always were.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "binary_run.hpp"
#include "dialogue_model.hpp"
#include "fresh_directory.hpp"

namespace qelini {
namespace {

using testing::run_binary;
using testing::RunOptions;

// The last line expected when the input stops too soon in a directory that held no qel.ini.
// "{dir}" is literal text here: the captured standard error is compared with it as it stands, and
// the model is handed the same "{dir}" as its directory, so one string serves both comparisons.
const std::string ended =
    "qelini: input ended before the dialogue was complete; qel.ini holds only the answers given so far; there was no "
    "earlier qel.ini in {dir}\n";

// Builds the line for an answer that goes into its record unchanged: typed_note("lagpeak", "1e3",
// "a number") ends in "the question asks for a number". An answer that is converted has another
// wording, so the row with lagtimeout spells its line out instead of calling this.
std::string typed_note(const std::string& key, const std::string& word, const std::string& asked) {
    return "qelini: the answer to " + key + ", \"" + word + "\", is written as typed; the question asks for " + asked +
           "\n";
}

// One whole standard input and what it leads to. The errors leave out the note about the new file,
// which the loop puts in front because these runs start without an earlier qel.ini.
struct Row {
    const char* name;
    std::string typed;
    int status;
    std::string errors;
};

TEST(AnswerNotesThroughTheBinary, EachMistakeGetsItsNoteAndTheRecordsStayAsTyped) {
    // Expected for answers other than 1 that are not 0 either. A plain 0 also starts another pass,
    // but it is one of the two answers asked for, so its row expects no line.
    const std::string another_pass =
        "qelini: the answer to the acceptance question, \"y\", is not 1; another pass follows\n";
    // The 13 words of a preset input answer in a fixed order, so one extra word shifts all that
    // follow. With "1 1000 3 3 60 1 4 1 1 1 0 1 1 0" the second 3 goes to lagbare, 60 to the
    // question after it, and so on; the questions for 1 or 0 still happen to get 1 or 0, so the
    // sole sign is the last "0" left over. In the row with the comment, "#", "expert" and "preset"
    // shift the answers by three, and three words remain.
    const Row rows[] = {
        {"y for 1 or 0", "1 1000 3 60 1 4 1 y 1 0 1 1 0\n", 0, typed_note("qelmanageobservers", "y", "1 or 0")},
        {"yes for 1 or 0", "1 1000 3 60 1 4 1 1 yes 0 1 1 0\n", 0, typed_note("laginvisible", "yes", "1 or 0")},
        {"on for 1 or 0", "1 1000 3 60 1 4 1 1 1 0 on 1 0\n", 0, typed_note("lagslag", "on", "1 or 0")},
        {"+1 for 1 or 0", "1 1000 3 60 1 4 1 1 1 0 1 +1 0\n", 0, typed_note("lagsuicide", "+1", "1 or 0")},
        {"01 for 1 or 0", "1 1000 3 60 1 4 1 1 1 0 1 1 01\n", 0, typed_note("noqelhelp", "01", "1 or 0")},
        {"letter O for zeros", "1 1OOO 3 60 1 4 1 1 1 0 1 1 0\n", 0, typed_note("lagpeak", "1OOO", "a number")},
        {"letter o for zero", "1 1000 3 6o 1 4 1 1 1 0 1 1 0\n", 0, typed_note("lagbare", "6o", "a number")},
        {"a unit", "1 1000 3 60 1 4s 1 1 1 0 1 1 0\n", 0, typed_note("lagpent", "4s", "a number")},
        {"a decimal comma", "1 1000 3 60 1 4 1,5 1 1 0 1 1 0\n", 0, typed_note("lagsick", "1,5", "a number")},
        {"an exponent", "1 1e3 3 60 1 4 1 1 1 0 1 1 0\n", 0, typed_note("lagpeak", "1e3", "a number")},
        {"a lone point", "1 1000 3 . 1 4 1 1 1 0 1 1 0\n", 0, typed_note("lagbare", ".", "a number")},
        {"numbers with sign and point", "1 -5 3 0.5 1 .5 +60 1 1 0 1 1 0\n", 0, ""},
        {"own values with letters", "x 1OOO 6o 1.25 1.25 ok 1 1000 3 60 1 4 1 1 1 0 1 1 0\n", 0,
         typed_note("pingmax", "1OOO", "a number") + typed_note("pingmin", "6o", "a number")},
        {"y at the acceptance question",
         "x 1000 100 1.25 1.25 ok y 1000 100 1.25 1.25 ok 1 1000 3 60 1 4 1 1 1 0 1 1 0\n", 0, another_pass},
        {"0 at the acceptance question",
         "x 1000 100 1.25 1.25 ok 0 1000 100 1.25 1.25 ok 1 1000 3 60 1 4 1 1 1 0 1 1 0\n", 0, ""},
        {"yes at the acceptance question",
         "x 1000 100 1.25 1.25 ok yes 100 1.25 1.25 ok 1 1000 3 60 1 4 1 1 1 0 1 1 0\n", 0,
         "qelini: the answer to the acceptance question, \"yes\", is read as y; the rest, \"es\", answers the next "
         "question (pingmax)\n" +
             another_pass + typed_note("pingmax", "es", "a number")},
        {"y at the acceptance question, then the input ends", "x 1000 100 1.25 1.25 ok y\n", 1, another_pass + ended},
        {"one answer too many at the end", "1 1000 3 60 1 4 1 1 1 0 1 1 0 0\n", 0,
         "qelini: 1 word is left over after the last answer: \"0\"; no question read it\n"},
        {"one answer too many in the middle", "1 1000 3 3 60 1 4 1 1 1 0 1 1 0\n", 0,
         "qelini: 1 word is left over after the last answer: \"0\"; no question read it\n"},
        {"a comment after an answer", "1   # expert preset\n1000\n3\n60\n1\n4\n1\n1\n1\n0\n1\n1\n0\n", 0,
         typed_note("lagpeak", "#", "a number") +
             "qelini: the answer to lagtimeout, \"expert\", is read as 0; 0 is written\n" +
             typed_note("lagbare", "preset", "a number") + typed_note("laginvisible", "4", "1 or 0") +
             "qelini: 3 words are left over after the last answer, the first \"1\"; no question read them\n"},
        {"a mistake, then the input ends", "1 1000 3 60 1 4 1 y", 1,
         typed_note("qelmanageobservers", "y", "1 or 0") + ended},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto run = run_binary(row.typed);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.errors, testing::new_file_note + row.errors);
        // The records are the ones the answers always gave.
        const model::Prediction predicted = model::predict(row.typed, false);
        // The expected records come from the model, not from the row. The row's text is then held
        // against the model's standard error as well, so a failure in one of the two comparisons
        // shows whether the program or the model departs from it.
        EXPECT_EQ(run.settings, model::file_text(predicted.records));
        EXPECT_EQ(model::error_text(predicted, model::Earlier{}, "{dir}"), testing::new_file_note + row.errors)
            << "the model disagrees";
    }
}

// Status 0 with nothing but the note about the new file means that an example file answers each
// question asked and leaves no word over. A missing file stops the test at the assertion, before
// an empty input could be run in its place.
TEST(AnswerNotesThroughTheBinary, TheExampleAnswerFilesGiveNoNote) {
    for (const char* name : {"normal", "expert", "tournament", "custom"}) {
        SCOPED_TRACE(name);
        std::ifstream file(std::string(QELINI_EXAMPLES_DIR) + "/" + name + ".answers");
        ASSERT_TRUE(file) << "no example file";
        std::ostringstream typed;
        typed << file.rdbuf();
        const auto run = run_binary(typed.str());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.errors, testing::new_file_note);
    }
}

// A pipe's rest is known as far as it was read, so the count is a lower bound: even one word is
// reported as "at least 1 word" and goes on with "the first" and "them", unlike the row above for
// one word left over in a file.
TEST(AnswerNotesThroughTheBinary, WordsLeftOverInAPipeAreCountedAsFarAsTheyWereRead) {
    const RunOptions::Generated input{"1 1000 3 60 1 4 1 1 1 0 1 1 0 extra\n", "", 0, ""};
    RunOptions options;
    options.generated_input = &input;
    const auto run = run_binary("", options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors,
              testing::new_file_note +
                  "qelini: at least 1 word is left over after the last answer, the first \"extra\"; no question read "
                  "them\n");
}

// Each turn adds two bytes, a blank and an x, so the rest is 1,200,000 bytes long. The first MiB,
// 1,048,576 bytes, holds 524,288 such pairs, which is the count expected, with "at least" because
// the file goes on.
TEST(AnswerNotesThroughTheBinary, OfAFileOnlyItsFirstMebibyteAfterTheLastAnswerIsLookedAt) {
    std::string typed = "1 1000 3 60 1 4 1 1 1 0 1 1 0";
    for (int i = 0; i < 600000; ++i) {
        typed += " x";
    }
    const auto run = run_binary(typed);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(
        run.errors,
        testing::new_file_note +
            "qelini: at least 524288 words are left over after the last answer, the first \"x\"; no question read "
            "them\n");
}

}  // namespace
}  // namespace qelini
