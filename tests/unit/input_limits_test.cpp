// Input that no admin's answers could be ends the dialogue at the point where
// it is seen, with status 1 and one message: a NUL byte reached, an answer
// whose skipped rest runs past 64 KiB, more than 64 KiB of blanks while a
// question waits, the 100th rejected pass. Each row is a
// whole run in memory, checked against exact literals and, in full (console
// text, records, standard error, status), against the independent model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/exit_status.hpp"
#include "dialogue_model.hpp"
#include "memory_dialogue.hpp"
#include "repetition.hpp"
#include "sample_answers.hpp"
#include "stop_messages.hpp"

namespace qelini {
namespace {

using testing::accepted_pass;
using testing::accepted_records;
using testing::blanks_from;
using testing::later_answers;
using testing::later_records;
using testing::nul_at;
using testing::passes_rejected;
using testing::repeated;
using testing::RunResult;
using testing::runs_on_from;

// The count is given because a string built from the literal "\0" would end at the NUL and be
// empty, and rows made with it would then hold no NUL byte at all.
const std::string nul(1, '\0');
// Four numbers, the pause word and the 0 that rejects. The leading blank lets it follow "x" or
// another pass directly, so repeated() can chain it. A rejected pass leaves the same records as
// accepted_records.
const std::string rejected_pass = " 1000 100 1.25 1.25 ok 0";
const std::string acceptance_prompt = "Are you satisfied with this?  1 is Yes, 0 is Try Again : ";

// The plain end of input has the same status, exit_input_ended, as a stop at a limit, so this
// message is what tells the two apart in the rows below.
const std::string ran_out =
    "qelini: input ended before the dialogue was complete; qel.ini holds only the answers given so far\n";

// The whole program on `typed`, read in blocks of at most `block` bytes.
RunResult run_in_blocks(const std::string& typed, std::size_t block) {
    testing::MemorySource source(typed, block);
    testing::MemorySink output;
    testing::MemorySink errors;
    // Declared outside the console's scope so that the status and records outlive it; the records
    // are filled through the reference passed to run_keeping_records.
    RunResult result;
    {
        // The source and both sinks are declared before the console because it works on them. It
        // is destroyed at the end of this scope, before the sinks' texts are copied, so anything
        // written at its destruction is counted too.
        Console console(source, output, errors);
        result.status = testing::run_keeping_records(console, result.records);
    }
    result.output = output.text;
    result.errors = errors.text;
    return result;
}

void expect_as_the_model_says(const RunResult& run, const std::string& typed) {
    const model::Prediction predicted = model::predict(typed);
    EXPECT_EQ(run.status, predicted.status) << "the model disagrees";
    EXPECT_EQ(run.records, model::file_text(predicted.records)) << "the model disagrees";
    EXPECT_EQ(run.errors, model::error_text(predicted)) << "the model disagrees";
    // Compared inside EXPECT_TRUE, unlike the shorter texts above, so a mismatch reports the short
    // message and not two whole console texts.
    EXPECT_TRUE(run.output == predicted.output) << "the model disagrees on the console text";
}

// One run and what must come of it. The rows use designated initializers, so the order of these
// fields has to stay the order in which the rows name them. Both texts are compared whole: an
// empty errors means that nothing may be said.
struct Row {
    const char* name;
    std::string typed;
    int status;
    std::string records;
    std::string errors;
};

// Every row in blocks of one byte, of a few bytes and of the console's own
// size, so that the byte counted is right wherever the blocks are cut.
void check_rows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
            // Names the row and block size in a failure, since the same expectations run three
            // times for each row.
            SCOPED_TRACE(std::string(row.name) + ", blocks of " + std::to_string(block));
            const RunResult run = run_in_blocks(row.typed, block);
            EXPECT_EQ(run.status, row.status);
            EXPECT_EQ(run.records, row.records);
            EXPECT_EQ(run.errors, row.errors);
            // However the run ends, the console text is closed with a line end, even when the stop
            // comes while a prompt is waiting.
            EXPECT_EQ(run.output.back(), '\n');
            // The model takes the typed text alone and knows nothing of blocks, so one comparison
            // per row is enough; the other sizes are held to the same literals. This is also where
            // the row's full console text is checked.
            if (block == 4096) {
                expect_as_the_model_says(run, row.typed);
            }
        }
    }
}

// What counts is whether the word was finished before the NUL. In "1 1000" and a NUL, the NUL is
// byte 7 and lagpeak is not recorded; with a blank in between, the blank ends the word, lagpeak
// 1000 is recorded and the NUL is byte 8.
TEST(InputLimits, ANulByteReachedEndsTheDialogueAndTheWordItEndsIsNotUsed) {
    // Positions count from 1 over the whole input: "1 " and 300 letters are 302 bytes, so the NUL
    // after them is byte 303. In the pause and acceptance rows the pass's records are already
    // there, because they are written before those two questions. The UTF-16 sentence comes with a
    // NUL at byte 1, 2 or 4 here, not with the later ones.
    check_rows({
        {.name = "the first byte",
         .typed = nul + "1" + later_answers,
         .status = exit_input_ended,
         .records = "",
         .errors = testing::looks_like_utf16 + nul_at(1)},
        {.name = "after whitespace at the menu",
         .typed = "\n \t" + nul,
         .status = exit_input_ended,
         .records = "",
         .errors = testing::looks_like_utf16 + nul_at(4)},
        {.name = "ending a word",
         .typed = "1 1000" + nul + " 3 60",
         .status = exit_input_ended,
         .records = "gamemode 1\n",
         .errors = nul_at(7)},
        {.name = "starting a word",
         .typed = "1 1000 " + nul + "3 60",
         .status = exit_input_ended,
         .records = "gamemode 1\nlagpeak 1000\n",
         .errors = nul_at(8)},
        {.name = "in the skipped rest of a long word: no note on the cut",
         .typed = "1 " + std::string(300, 'a') + nul + " 3",
         .status = exit_input_ended,
         .records = "gamemode 1\n",
         .errors = nul_at(303)},
        {.name = "in the pause word",
         .typed = "x 1000 100 1.25 1.25 o" + nul + "k 1" + later_answers,
         .status = exit_input_ended,
         .records = accepted_records,
         .errors = nul_at(23)},
        {.name = "at the acceptance",
         .typed = "x 1000 100 1.25 1.25 ok " + nul + later_answers,
         .status = exit_input_ended,
         .records = accepted_records,
         .errors = nul_at(25)},
        // Looked ahead as the rest of a menu answer, it is not yet reached:
        // the note is said as ever; the next question reaches it.
        {.name = "right after the menu answer",
         .typed = "1" + nul + "000 3",
         .status = exit_input_ended,
         .records = "gamemode 1\n",
         .errors = "qelini: the answer to the game-mode menu, \"1\\x00000\", is read as 1; the rest, \"\\x00000\", "
                   "answers the "
                   "next question (lagpeak)\n" +
                   testing::looks_like_utf16 + nul_at(2)},
        {.name = "ending the last answer",
         .typed = std::string("1") + later_answers.substr(0, later_answers.size() - 1) + nul,
         .status = exit_input_ended,
         .records = "gamemode 1\n" + testing::later_records_before_the_last,
         .errors = nul_at(30)},
    });
}

TEST(InputLimits, ANulByteNotYetReachedChangesNothing) {
    // After the last answer's line end, in the block already read: the run
    // is complete, and the bytes left over are told as words like any other.
    const std::string one_left = "qelini: 1 word is left over after the last answer: \"\\x00\"; no question read it\n";
    const struct {
        std::string typed;
        std::string errors;
    } rows[] = {
        {"1" + later_answers + nul, one_left},
        {"1" + later_answers + nul + "1 2 3",
         "qelini: 3 words are left over after the last answer, the first \"\\x001\"; no question read them\n"},
        {"x" + accepted_pass + later_answers + nul, one_left},
    };
    // Run at one block size only: the first row is 31 bytes, so a read of 4096 takes it whole, and
    // that is what puts the NUL in a block already read when the last answer is done.
    for (const auto& row : rows) {
        const RunResult run = run_in_blocks(row.typed, 4096);
        EXPECT_EQ(run.status, exit_complete);
        // The first character picks the expected start: 1 is a preset and writes one gamemode
        // record, x is a custom pass and writes the pass's records. The later records are the same
        // for both.
        EXPECT_EQ(run.records, row.typed[0] == '1' ? "gamemode 1\n" + later_records : accepted_records + later_records);
        EXPECT_EQ(run.errors, row.errors);
        expect_as_the_model_says(run, row.typed);
    }
}

// Each byte of a stream that uses every kind of read (menu, words, pause,
// acceptance, a rejected pass) made a NUL in turn: every one is reached,
// and the run stops there.
TEST(InputLimits, ANulByteAtEveryPlaceOfACustomRunStopsItThere) {
    // The "07" exercises the acceptance's one-character read: 0 rejects the pass and the 7 is
    // handed on to the next question.
    const std::string typed = "x 1000ms 100 1.125 abc go 07 15 9 1.5 1.5 p 1" + later_answers;
    for (std::size_t at = 0; at < typed.size(); ++at) {
        std::string changed = typed;
        // Replaced, not inserted, so the other bytes keep their places and index at is always byte
        // at + 1 of the message.
        changed[at] = '\0';
        SCOPED_TRACE("NUL at byte " + std::to_string(at + 1));
        const RunResult run = run_in_blocks(changed, 4096);
        ASSERT_EQ(run.status, exit_input_ended);
        const std::string message = nul_at(at + 1);
        // Notes on earlier answers may come first, so only the end of standard error is compared
        // here. Without this size check, a shorter text would make the subtraction wrap around and
        // substr throw. The model then checks the notes before it.
        ASSERT_GE(run.errors.size(), message.size());
        ASSERT_EQ(run.errors.substr(run.errors.size() - message.size()), message);
        expect_as_the_model_says(run, changed);
    }
}

TEST(InputLimits, AnAnswerWhoseRestRunsPast64KiBEndsTheDialogue) {
    // 255 bytes are kept of a long answer, and the limit counts only the skipped rest after them.
    // Different letters make a cut at the wrong byte show in the records.
    const std::string kept(255, 'a');
    const std::string rest(65536, 'b');
    // Two notes are due for one answer: one for its length, 255 + 65536 = 65791, and one because
    // the kept part is not a number.
    const std::string cut = "qelini: the answer to lagpeak was 65791 bytes long; only its first 255 are written\n" +
                            std::string("qelini: the answer to lagpeak, \"") + kept +
                            "\", is written as typed; the question asks for a number\n";
    // The long word takes the place of the lagpeak answer, so substr(5) drops " 1000" from the
    // later answers. One byte too many discards even the kept 255 bytes, while the end of input at
    // exactly 64 KiB still records them. A NUL in the place of the extra byte is reported as a
    // NUL: 2 + 255 + 65536 bytes precede it, so it is byte 65794.
    check_rows({
        {.name = "a rest of exactly 64 KiB is cut as ever",
         .typed = "1 " + kept + rest + later_answers.substr(5),
         .status = exit_complete,
         .records = "gamemode 1\nlagpeak " + kept + "\n" + later_records.substr(later_records.find("lagtimeout")),
         .errors = cut},
        {.name = "a rest of one byte more",
         .typed = "1 " + kept + rest + "b" + later_answers.substr(5),
         .status = exit_input_ended,
         .records = "gamemode 1\n",
         .errors = runs_on_from(3)},
        {.name = "a rest of exactly 64 KiB, then the end of input",
         .typed = "1 " + kept + rest,
         .status = exit_input_ended,
         .records = "gamemode 1\nlagpeak " + kept + "\n",
         .errors = cut + ran_out},
        {.name = "a NUL byte as the byte one more",
         .typed = "1 " + kept + rest + nul,
         .status = exit_input_ended,
         .records = "gamemode 1\n",
         .errors = nul_at(65794)},
        {.name = "the pause word",
         .typed = "x 1000 100 1.25 1.25 " + kept + rest + "b 1" + later_answers,
         .status = exit_input_ended,
         .records = accepted_records,
         .errors = runs_on_from(22)},
    });
}

TEST(InputLimits, MoreThan64KiBOfBlanksWhileAQuestionWaitsEndTheDialogue) {
    const std::string blanks(65536, '\n');
    const std::string answers = later_answers.substr(1);  // without its leading blank
    // The message names the first blank of the run: byte 2 after a one-byte menu answer, byte 21
    // after the four numbers of a pass. At the menu, 16384 groups of four make exactly 65536, and
    // the vertical tab is the one too many. A NUL in that place wins over the limit. After the
    // last answer no question waits, so twice the limit is accepted.
    check_rows({
        {.name = "exactly 64 KiB of blanks before an answer are skipped",
         .typed = "1" + blanks + answers,
         .status = exit_complete,
         .records = "gamemode 1\n" + later_records,
         .errors = ""},
        {.name = "one blank more",
         .typed = "1" + blanks + "\n" + answers,
         .status = exit_input_ended,
         .records = "gamemode 1\n",
         .errors = blanks_from(2)},
        {.name = "every kind of blank, at the menu",
         .typed = repeated(" \t\r\n", 16384) + "\v1" + later_answers,
         .status = exit_input_ended,
         .records = "",
         .errors = blanks_from(1)},
        {.name = "before the pause word",
         .typed = "x 1000 100 1.25 1.25" + blanks + "\fok 1" + later_answers,
         .status = exit_input_ended,
         .records = accepted_records,
         .errors = blanks_from(21)},
        {.name = "before the acceptance",
         .typed = "x 1000 100 1.25 1.25 ok" + blanks + " 1" + later_answers,
         .status = exit_input_ended,
         .records = accepted_records,
         .errors = blanks_from(24)},
        {.name = "exactly 64 KiB of blanks, then the end of input",
         .typed = "1" + blanks,
         .status = exit_input_ended,
         .records = "gamemode 1\n",
         .errors = ran_out},
        {.name = "a NUL byte as the blank one more",
         .typed = "1" + blanks + nul,
         .status = exit_input_ended,
         .records = "gamemode 1\n",
         .errors = nul_at(65538)},
        {.name = "blanks after the last answer are no question's",
         .typed = "1" + later_answers + blanks + blanks,
         .status = exit_complete,
         .records = "gamemode 1\n" + later_records,
         .errors = ""},
    });
}

TEST(InputLimits, TheHundredthRejectedPassEndsTheDialogueBeforeTheNextPass) {
    // Rejected passes keep their records, so 99 of them and an accepted one give 100 copies. Any
    // acceptance answer other than 1 counts as a rejection: 98 passes, one answered 2 and one more
    // make 100. The note that another pass follows is left out on the hundredth, since none does.
    check_rows({
        {.name = "99 rejected passes, then an accepted one",
         .typed = std::string("x") + repeated(rejected_pass, 99) + accepted_pass + later_answers,
         .status = exit_complete,
         .records = repeated(accepted_records, 100) + later_records,
         .errors = ""},
        {.name = "100 rejected passes, then more",
         .typed = std::string("x") + repeated(rejected_pass, 100) + accepted_pass + later_answers,
         .status = exit_input_ended,
         .records = repeated(accepted_records, 100),
         .errors = passes_rejected},
        {.name = "100 rejected passes, then the end of input",
         .typed = std::string("x") + repeated(rejected_pass, 100),
         .status = exit_input_ended,
         .records = repeated(accepted_records, 100),
         .errors = passes_rejected},
        // No question follows the last rejection: nothing is said to.
        {.name = "the last rejection with a rest",
         .typed = std::string("x") + repeated(rejected_pass, 100) + "7 1000",
         .status = exit_input_ended,
         .records = repeated(accepted_records, 100),
         .errors = std::string("qelini: the answer to the acceptance question, \"07\", is read as 0; the rest, \"7\", "
                               "is left over: no question follows\n") +
                   passes_rejected},
        {.name = "the last rejection by another answer than 0",
         .typed = std::string("x") + repeated(rejected_pass, 99) + " 1000 100 1.25 1.25 ok 2",
         .status = exit_input_ended,
         .records = repeated(accepted_records, 100),
         .errors = passes_rejected},
        {.name = "a rejection by another answer than 0 before the last",
         .typed = std::string("x") + repeated(rejected_pass, 98) + " 1000 100 1.25 1.25 ok 2" + rejected_pass,
         .status = exit_input_ended,
         .records = repeated(accepted_records, 100),
         .errors = "qelini: the answer to the acceptance question, \"2\", is not 1; another pass follows\n" +
                   passes_rejected},
    });
    // An accepted pass is still waiting in the input, so it is the limit that stops the run and
    // not a lack of answers. The console text must then end at the hundredth acceptance prompt and
    // its line end.
    const RunResult run = run_in_blocks(std::string("x") + repeated(rejected_pass, 100) + accepted_pass, 4096);
    const std::string screen_end = acceptance_prompt + "\n";
    ASSERT_GE(run.output.size(), screen_end.size());
    EXPECT_EQ(run.output.substr(run.output.size() - screen_end.size()), screen_end) << "no screen of a further pass";
}

}  // namespace
}  // namespace qelini
