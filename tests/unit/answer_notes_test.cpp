// Where the notes on answers reach the screen, and the note on words left
// over after the last answer, on the dialogue in memory. Every expectation is
// a literal, and the independent model must agree.
#include <gtest/gtest.h>

#include <string>

#include "dialogue/console.hpp"
#include "dialogue/exit_status.hpp"
#include "dialogue_model.hpp"
#include "memory_console.hpp"
#include "memory_dialogue.hpp"
#include "sample_answers.hpp"

namespace qelini {
namespace {

using testing::later_answers;

// Standard output and standard error on one terminal, as the admin sees them.
std::string screen_of(const std::string& typed) {
    testing::MemorySource source(typed);
    testing::MemorySink screen;
    std::string records;
    {
        Console console(source, screen, screen);
        testing::run_keeping_records(console, records);
    }
    return screen.text;
}

TEST(AnswerNotes, ANoteFollowsItsAnswerOrComesBelowTheClearedScreenJustBeforeTheNextRead) {
    const std::string cleared(24, '\n');
    const std::string screen = screen_of("custom 6o 1.25 abc ok y 1000 100 1.25 1.25 ok 1" + later_answers);
    // The menu's own-values path and another pass clear the screen: their
    // notes wait below the pingmax question.
    EXPECT_NE(screen.find("receive lag adjustments (Example 1000) : "
                          "qelini: the answer to the game-mode menu, \"custom\", is read as c; the rest, \"ustom\", "
                          "answers the next question (pingmax)\n"
                          "qelini: the answer to pingmax, \"ustom\", is written as typed; the question asks for a "
                          "number\n"
                          "How far apart"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("(example 100): "
                          "qelini: the answer to pingmin, \"6o\", is written as typed; the question asks for a number\n"
                          "A maximum strength adjustment"),
              std::string::npos)
        << screen;
    // The preview clears the screen after the resistance answer.
    EXPECT_NE(screen.find("HPB to achieve? " + cleared), std::string::npos) << screen;
    EXPECT_NE(screen.find("(stupid C++ hehe) : "
                          "qelini: the answer to laghelp_rst, \"abc\", is read as 0; -1.00 is written\n" +
                          cleared),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("1 is Yes, 0 is Try Again : " + cleared), std::string::npos) << screen;
    EXPECT_NE(screen.find("receive lag adjustments (Example 1000) : "
                          "qelini: the answer to the acceptance question, \"y\", is not 1; another pass follows\n"
                          "How far apart"),
              std::string::npos)
        << screen;
}

TEST(AnswerNotes, ASlipInTheFirstAnswerWaitsBelowTheClearedScreenWithTheMenusNote) {
    const std::string screen = screen_of(
        "\xef\xbb\xbf"
        "c 1000 100 1.25 1.25 ok 1" +
        later_answers);
    EXPECT_NE(screen.find("receive lag adjustments (Example 1000) : "
                          "qelini: the answer to the game-mode menu, \"\\xef\\xbb\\xbfc\", is read as \\xef; the rest, "
                          "\"\\xbb\\xbfc\", answers the next question (pingmax)\n"
                          "qelini: the answers begin with a UTF-8 byte-order mark, which some editors put at the start "
                          "of a file; save them without it (as plain text, or UTF-8 without BOM)\n"),
              std::string::npos)
        << screen;
}

TEST(AnswerNotes, AHeldNoteIsWrittenBeforeTheInputEndsMessage) {
    const auto run = testing::run_in_memory("x 1000 100 1.25 1.25 ok 7");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors,
              "qelini: the answer to the acceptance question, \"7\", is not 1; another pass follows\n"
              "qelini: input ended before the dialogue was complete; qel.ini holds only the answers given so far\n");
    EXPECT_EQ(run.errors, model::error_text(model::predict("x 1000 100 1.25 1.25 ok 7")));
}

struct LeftOver {
    const char* name;
    std::string after;  // what follows a complete preset run
    bool pipe;
    std::string note;  // empty: none
};

// A complete run, then `after`; the input in blocks of `block` bytes.
std::string errors_of(const std::string& typed, bool pipe, std::size_t block) {
    testing::MemorySource source(typed, block);
    source.pipe = pipe;
    testing::MemorySink output;
    testing::MemorySink errors;
    std::string records;
    int status = 0;
    {
        Console console(source, output, errors);
        status = testing::run_keeping_records(console, records);
    }
    EXPECT_EQ(status, 0) << "words left over change no status";
    EXPECT_EQ(records.substr(0, 11), "gamemode 1\n");
    return errors.text;
}

TEST(AnswerNotes, WordsLeftOverAfterTheLastAnswerAreCountedAndTheFirstQuoted) {
    std::string pairs_to_a_mebibyte;  // " x" up to exactly 1 MiB
    for (int i = 0; i < 524288; ++i) {
        pairs_to_a_mebibyte += " x";
    }
    const LeftOver rows[] = {
        {"nothing", "", false, ""},
        {"whitespace only", " \n\t\r\n  ", false, ""},
        {"one word", " extra\n", false,
         "qelini: 1 word is left over after the last answer: \"extra\"; no question read it\n"},
        {"a comment", "   # expert preset\n", false,
         "qelini: 3 words are left over after the last answer, the first \"#\"; no question read them\n"},
        {"one word from a pipe", " extra\n", true,
         "qelini: at least 1 word is left over after the last answer, the first \"extra\"; no question read them\n"},
        {"three words from a pipe", "\n1 1 0\n", true,
         "qelini: at least 3 words are left over after the last answer, the first \"1\"; no question read them\n"},
        {"control bytes", " a\x1b[2J\x7f b", false,
         "qelini: 2 words are left over after the last answer, the first \"a\\x1b[2J\\x7f\"; no question read "
         "them\n"},
        {"the last printable byte, quotes and backslashes", " ~/x\"y\\ b", false,
         "qelini: 2 words are left over after the last answer, the first \"~/x\\\"y\\\\\"; no question read "
         "them\n"},
        {"a word as long as an answer", " " + std::string(255, 'b'), false,
         "qelini: 1 word is left over after the last answer: \"" + std::string(255, 'b') + "\"; no question read it\n"},
        {"a word longer than an answer", " " + std::string(256, 'b'), false,
         std::string("qelini: 1 word is left over after the last answer: \"") + std::string(255, 'b') +
             "\" (cut to its first 255 bytes); no question read it\n"},
        {"a longer word shown by its first bytes", std::string(" first") + std::string(250, 'b') + "last", false,
         std::string("qelini: 1 word is left over after the last answer: \"first") + std::string(250, 'b') +
             "\" (cut to its first 255 bytes); no question read it\n"},
        {"a word at the end of what a pipe brought", " extra", true,
         "qelini: at least 1 word is left over after the last answer, the first \"extra\" (perhaps cut: the input "
         "after it was not read); no question read them\n"},
        // A word that begins in the first MiB is followed past it.
        {"a word that goes on past 1 MiB", std::string(1048573, ' ') + "tail\n", false,
         "qelini: at least 1 word is left over after the last answer, the first \"tail\"; no question read them\n"},
        {"a long word that goes on past 1 MiB", std::string(1048575, ' ') + std::string(256, 'c') + " d", false,
         std::string("qelini: at least 1 word is left over after the last answer, the first \"") +
             std::string(255, 'c') + "\" (cut to its first 255 bytes); no question read them\n"},
        // Past a MiB of blanks nothing is looked at, and that is told.
        {"a word that begins right after 1 MiB", std::string(1048576, ' ') + "late", false,
         "qelini: at least 1 MiB of blanks follow the last answer, and the input goes on after them; what comes "
         "next was not looked at, and no question read it\n"},
        {"1 MiB of blanks and no more", std::string(1048576, ' '), false, ""},
        {"a byte less than 1 MiB", pairs_to_a_mebibyte.substr(0, 1048575), false,
         "qelini: 524287 words are left over after the last answer, the first \"x\"; no question read them\n"},
        {"1 MiB, seen to its end", pairs_to_a_mebibyte, false,
         "qelini: 524288 words are left over after the last answer, the first \"x\"; no question read "
         "them\n"},
        {"more than 1 MiB", pairs_to_a_mebibyte + " y z", false,
         "qelini: at least 524288 words are left over after the last answer, the first \"x\"; no question read "
         "them\n"},
    };
    for (const LeftOver& row : rows) {
        SCOPED_TRACE(row.name);
        std::string typed = "1";
        typed.append(later_answers, 0, later_answers.size() - 1).append(row.after);
        // A pipe brings the input in whole blocks, as the model reads it; a
        // file in small ones too, so that the rest is partly read already.
        for (const std::size_t block : {std::size_t{4096}, std::size_t{7}}) {
            if (row.pipe && block != 4096) {
                continue;
            }
            EXPECT_EQ(errors_of(typed, row.pipe, block), row.note) << "in blocks of " << block;
        }
        const auto rest = row.pipe ? model::Rest::read_only : model::Rest::file;
        EXPECT_EQ(model::error_text(model::predict(typed, false, rest)), row.note) << "the model disagrees";
    }
}

// Refuses the record `refused`, as a full disk would.
class RefusingSettings final : public SettingsSink {
public:
    explicit RefusingSettings(std::string refused) : refused_(std::move(refused)) {}
    void write_setting(std::string_view key, std::string_view) override {
        if (key == refused_) {
            throw SettingsWriteFailed("writing qel.ini failed at the " + refused_ + " record");
        }
    }
    bool close(std::string&) override { return true; }

private:
    std::string refused_;
};

TEST(AnswerNotes, NoWordsAreLeftOverAfterARunThatEndedEarly) {
    // The dialogue stops at lagsuicide; the words of the questions not asked
    // are no answers left over.
    testing::MemorySource source("1 1000 3 60 1 4 1 1 1 0 1 1 0 extra\n");
    testing::MemorySink output;
    testing::MemorySink errors;
    int status = 0;
    {
        Console console(source, output, errors);
        status = run_program(console, [] {
            SettingsDestination destination;
            destination.sink = std::make_unique<RefusingSettings>("lagsuicide");
            return destination;
        });
    }
    EXPECT_EQ(status, exit_settings_failed);
    EXPECT_EQ(errors.text, "qelini: writing qel.ini failed at the lagsuicide record; the dialogue is stopped\n");
}

}  // namespace
}  // namespace qelini
