/*
 * Checks how typed input becomes answers and how shown text reaches its sink, using sources and
 * sinks held in memory. Words and single-character choices are read through a Console, which
 * buffers what a source delivers, can look ahead without taking anything, and writes out held text
 * before it waits for more. The two sources defined here record what happens around a read: the
 * text already written, or reads made after the end. Input that runs out surfaces as an InputEnded
 * exception, with a reason when a read failed or a NUL byte was reached.
 */
#include "dialogue/conventions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "memory_dialogue.hpp"
#include "memory_settings.hpp"

namespace qelini {
namespace {

using testing::MemoryDialogue;

TEST(ReadWord, SkipsEveryKindOfWhitespaceAndStopsAtTheNext) {
    // A vertical tab alone ends 1000 and a form feed ends 60, while yes is ended by the end of the
    // input.
    MemoryDialogue dialogue(" \t\r\n\v\f1000\v60\f\r\nyes");
    std::vector<std::string> words;
    for (int i = 0; i < 3; ++i) {
        read_word(dialogue.state);
        // Copied out at once, because the next read_word fills the same answer.
        words.emplace_back(dialogue.state.answer.text());
    }
    EXPECT_EQ(words, (std::vector<std::string>{"1000", "60", "yes"}));
}

TEST(ReadWord, LeavesTheEndingWhitespaceUnread) {
    MemoryDialogue dialogue("abc\tdef");
    read_word(dialogue.state);
    EXPECT_EQ(dialogue.console.console.peek(), '\t');
}

// Every byte but whitespace and NUL (which ends the dialogue, see
// input_limits_test.cpp).
TEST(ReadWord, KeepsEveryOtherByteAsTyped) {
    // Six printable characters and five other bytes make up the 11. The last byte, 0xff, is -1 as
    // a signed char, the same number peek gives at the end of the input, so a reader that mixed
    // the two up would end the word early.
    const std::string word = std::string("50%s%n\x01\x1b\x7f\x80\xff", 11);
    MemoryDialogue dialogue(word + "\n");
    read_word(dialogue.state);
    EXPECT_EQ(dialogue.state.answer.text(), word);
}

TEST(ReadWord, CutsALongWordAndDropsItsRest) {
    // A word keeps its first 255 characters, so the 745 b's are dropped. They have to be read all
    // the same, or the second read_word would return b's instead of "next".
    const std::string long_word = std::string(255, 'a') + std::string(745, 'b');
    MemoryDialogue dialogue(long_word + " next");
    read_word(dialogue.state);
    EXPECT_EQ(dialogue.state.answer.text(), std::string(255, 'a'));
    read_word(dialogue.state);
    EXPECT_EQ(dialogue.state.answer.text(), "next");
}

TEST(ReadWord, AWordEndedByTheEndOfInputCounts) {
    MemoryDialogue dialogue("\n\n0");
    read_word(dialogue.state);
    EXPECT_EQ(dialogue.state.answer.text(), "0");
}

TEST(Reads, ThrowWhenNothingButWhitespaceIsLeft) {
    for (const char* typed : {"", "\n", " \t\r\n\v\f  "}) {
        // Each kind of read gets a dialogue of its own, because the first one uses the input up.
        MemoryDialogue words(typed);
        EXPECT_THROW(read_word(words.state), InputEnded) << "input: " << typed;
        MemoryDialogue choices(typed);
        EXPECT_THROW(read_choice(choices.state), InputEnded) << "input: " << typed;
    }
}

TEST(ReadChoice, TakesOneCharacterAndLeavesTheRest) {
    // The blanks before the 1 are skipped and the 2 is taken with nothing between them, so two
    // choices may be typed as one word.
    MemoryDialogue dialogue("\n  12 x");
    EXPECT_EQ(read_choice(dialogue.state), '1');
    EXPECT_EQ(read_choice(dialogue.state), '2');
    read_word(dialogue.state);
    EXPECT_EQ(dialogue.state.answer.text(), "x");
}

// Input that notes what the console had written out whenever the program
// asks for more characters.
class WatchingInput final : public ByteSource {
public:
    // Each read gives the next of `chunks`, then the end.
    WatchingInput(std::vector<std::string> chunks, const testing::MemorySink& output)
        : chunks_(std::move(chunks)), output_(output) {}
    // The whole output text at the start of each read, one entry per read, those that return the
    // end included.
    std::vector<std::string> seen_when_waiting;

    // Notes the output before handing over bytes, so an entry is what an admin would see while the
    // program waits. A chunk goes out in one read and must fit in size, since next_ moves on in
    // any case. After the last chunk a read returns 0, the end of the input.
    std::size_t read(char* bytes, std::size_t size, std::string&) override {
        seen_when_waiting.push_back(output_.text);
        if (next_ == chunks_.size()) {
            return 0;
        }
        const std::size_t n = std::min(size, chunks_[next_].size());
        chunks_[next_++].copy(bytes, n);
        return n;
    }

private:
    std::vector<std::string> chunks_;
    // Held by reference, so the sink must outlive this source.
    const testing::MemorySink& output_;
    std::size_t next_ = 0;
};

TEST(Console, EveryReadThatCanWaitWritesTheTextShownFirst) {
    testing::MemorySink output;
    testing::MemorySink errors;
    // The blank after the 7 ends that word without another read. So the first read comes with
    // read_word, the second when read_choice finds only that blank left, and the third meets the
    // end.
    WatchingInput watching({"7 ", "8"}, output);
    Console console(watching, output, errors);
    std::string records;
    MemorySettings settings(records);
    DialogueState state(console, settings);

    show(state, "Prompt : ");
    end_line(state);
    EXPECT_EQ(output.text, "") << "the text is held until the program waits";
    show(state, "Prompt : ");
    read_word(state);
    // Calling front() on an empty vector is undefined, so a run that never read must stop here.
    ASSERT_FALSE(watching.seen_when_waiting.empty());
    EXPECT_EQ(watching.seen_when_waiting.front(), "Prompt : \nPrompt : ");

    show(state, "Again : ");
    EXPECT_EQ(read_choice(state), '8');
    EXPECT_EQ(watching.seen_when_waiting.back(), "Prompt : \nPrompt : Again : ");
    show(state, "Last : ");
    EXPECT_THROW(read_choice(state), InputEnded);
    EXPECT_EQ(watching.seen_when_waiting.back(), "Prompt : \nPrompt : Again : Last : ");
}

TEST(Console, AMessageOnStandardErrorComesAfterTheTextShownBeforeIt) {
    testing::MemoryConsole memory;
    // Nothing here calls flush: the 24 newlines of clear_screen and the text reach the output
    // because say writes out what is held before its own message.
    clear_screen(memory.console);
    show(memory.console, "text");
    memory.console.say("a note");
    EXPECT_EQ(memory.output.text, std::string(24, '\n') + "text");
    EXPECT_EQ(memory.errors.text, "qelini: a note\n");
}

TEST(Console, AReadFailureEndsTheInputWithItsReason) {
    // The source gives one byte a read and fails once its text is used up. Both characters must
    // still come out before the failure is reported.
    testing::MemorySource source("1 2", 1, "cannot read standard input: Input/output error");
    testing::MemorySink output;
    testing::MemorySink errors;
    Console console(source, output, errors);
    EXPECT_EQ(console.take_non_blank(), '1');
    EXPECT_EQ(console.take_non_blank(), '2');
    try {
        console.take_non_blank();
        FAIL() << "no end of input";
    } catch (const InputEnded& ended) {
        EXPECT_EQ(ended.reason, "cannot read standard input: Input/output error");
    }
}

TEST(Console, ANulByteThrowsOnlyWhenReachedAndSaysWhichByteItIs) {
    // The length is given because a std::string made from the literal alone would stop at the NUL.
    testing::MemorySource source(std::string("ab\0c", 4), 1);
    testing::MemorySink output;
    testing::MemorySink errors;
    Console console(source, output, errors);
    EXPECT_EQ(console.take_non_blank(), 'a');
    EXPECT_EQ(console.look_ahead_word(255), std::string_view("b\0c", 3)) << "looking ahead is no reaching";
    EXPECT_EQ(console.peek(), 'b');
    console.take();
    EXPECT_EQ(console.taken(), 2U);
    try {
        console.peek();
        FAIL() << "a NUL byte reached was taken for a character";
    } catch (const InputEnded& ended) {
        // Bytes are counted from 1: two have been taken, so the NUL is byte 3.
        EXPECT_EQ(ended.reason, "standard input holds a NUL byte at byte 3, which no answer holds");
    }
}

TEST(Console, LooksAheadAcrossBlocksWithoutTakingAnything) {
    testing::MemorySource source("custom next", 2);
    testing::MemorySink output;
    testing::MemorySink errors;
    Console console(source, output, errors);
    EXPECT_EQ(console.take_non_blank(), 'c');
    // At two bytes a read, the first brings only "cu". The rest of the word takes further reads,
    // which must add to the bytes held and not replace them. Here the blank ends the look ahead;
    // in the next call the limit of 3 does.
    EXPECT_EQ(console.look_ahead_word(255), "ustom");
    EXPECT_EQ(console.look_ahead_word(3), "ust");
    EXPECT_EQ(console.take_non_blank(), 'u');
}

// A word that straddles two whole blocks of input, the source handing over
// as much as it is asked for: what is looked ahead is the word, and the
// bytes after it are read as they come.
TEST(Console, LooksAheadAcrossAWholeBlockOfInput) {
    const std::string word(300, '7');
    // The x stands 100 bytes before the end of the first block, so 99 sevens lie in that block and
    // 201 in the next. The later run of blanks is a whole block long, so skipping it crosses a
    // block boundary as well.
    const std::string typed = std::string(Console::input_block - 100, ' ') + "x" + word + " after" +
                              std::string(Console::input_block, ' ') + "end";
    testing::MemorySource source(typed, typed.size());
    testing::MemorySink output;
    testing::MemorySink errors;
    Console console(source, output, errors);
    EXPECT_EQ(console.take_non_blank(), 'x');
    EXPECT_EQ(console.look_ahead_word(255), word.substr(0, 255));
    for (const char expected : word + "afterend") {
        ASSERT_EQ(console.take_non_blank(), expected);
    }
    // Blanks that were skipped count as taken too, so the count reaches the full length of the
    // text.
    EXPECT_EQ(console.taken(), typed.size());
}

// A terminal: each read gives the next line typed, an empty one being a
// Ctrl-D, which ends the input; the admin may go on typing after it.
class TerminalInput final : public ByteSource {
public:
    explicit TerminalInput(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    int reads_after_the_end = 0;

    std::size_t read(char* bytes, std::size_t size, std::string&) override {
        // Tested before ended_ is set below, so the read that delivers the end is not counted,
        // just those after it.
        if (ended_) {
            ++reads_after_the_end;
        }
        if (next_ == lines_.size()) {
            ended_ = true;
            return 0;
        }
        const std::string& line = lines_[next_++];
        // An empty line copies nothing and so returns 0, as a Ctrl-D does. But next_ has moved on,
        // so another read would get the line after it.
        ended_ = ended_ || line.empty();
        const std::size_t n = std::min(size, line.size());
        line.copy(bytes, n);
        return n;
    }

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    bool ended_ = false;
};

// A Ctrl-D ends the input for good: what is typed after it is no answer, and
// the terminal is not asked for more.
TEST(Console, TheEndOfTheInputIsFinal) {
    // No blank follows 1000, so the Ctrl-D ends the word and it still counts as the answer to
    // lagpeak. If the console read again, the third line would be taken as further answers.
    TerminalInput terminal({"1 1000", "", "3 60 1 4 1 1 1 0 1 1 0\n"});
    testing::MemorySink output;
    const testing::RunResult run = testing::run_on(terminal, output);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.records, "gamemode 1\nlagpeak 1000\n");
    EXPECT_EQ(run.errors,
              "qelini: input ended before the dialogue was complete; qel.ini holds only the answers given so far\n");
    EXPECT_EQ(terminal.reads_after_the_end, 0);
}

// The console keeps at most a block of text between reads: a long text shown
// without one reaches standard output while it is shown, not at the end.
TEST(Console, ALongTextShownWithoutAReadIsWrittenAsItIsShown) {
    testing::MemoryConsole memory;
    const std::string line(100, 'a');
    for (int i = 0; i < 1000; ++i) {
        memory.console.show(line);
    }
    // Up to 8192 bytes may still be held, so at least 91808 of the 100000 must be out before the
    // flush.
    EXPECT_GE(memory.output.text.size(), 100000U - 8192U);
    EXPECT_EQ(memory.console.flush(), 0);
    EXPECT_EQ(memory.output.text.size(), 100000U);
}

struct UnreadRow {
    const char* name;
    std::string typed;
    // The most bytes the source gives in one read. With 2, taking the x leaves a single byte held
    // by the console.
    std::size_t block;
    // From a pipe, unread can show only bytes the console already holds; from a file it also shows
    // those not yet read.
    bool pipe;
    bool read_to_the_end;  // the word after the first character looked ahead at
    std::size_t limit;
    std::string bytes;
    bool whole;
};

// What follows the first character taken: the bytes already read, then the
// rest of a file, never more than asked for; whole only when nothing can
// follow.
TEST(Console, UnreadShowsWhatFollowsWithoutTakingIt) {
    // Whole needs two things: the end is known and the limit cut nothing off. With "ab" left, a
    // limit of 2 is whole and a limit of 1 is not. The pipe read two bytes at a time shows its one
    // held blank and is not whole, as more may come.
    const UnreadRow rows[] = {
        {.name = "the rest of a file",
         .typed = "x rest of it",
         .block = 2,
         .pipe = false,
         .read_to_the_end = false,
         .limit = 100,
         .bytes = " rest of it",
         .whole = true},
        {.name = "the rest of a file, one byte beyond the block",
         .typed = "x y",
         .block = 2,
         .pipe = false,
         .read_to_the_end = false,
         .limit = 100,
         .bytes = " y",
         .whole = true},
        {.name = "the rest of a file, cut at the limit",
         .typed = "x rest of it",
         .block = 2,
         .pipe = false,
         .read_to_the_end = false,
         .limit = 5,
         .bytes = " rest",
         .whole = false},
        {.name = "a pipe: only what was read",
         .typed = "x rest of it",
         .block = 2,
         .pipe = true,
         .read_to_the_end = false,
         .limit = 100,
         .bytes = " ",
         .whole = false},
        {.name = "a pipe read to its end",
         .typed = "xab",
         .block = 4096,
         .pipe = true,
         .read_to_the_end = true,
         .limit = 100,
         .bytes = "ab",
         .whole = true},
        {.name = "a pipe read to its end, cut at the limit",
         .typed = "xab",
         .block = 4096,
         .pipe = true,
         .read_to_the_end = true,
         .limit = 1,
         .bytes = "a",
         .whole = false},
        {.name = "a pipe read to its end, exactly the limit",
         .typed = "xab",
         .block = 4096,
         .pipe = true,
         .read_to_the_end = true,
         .limit = 2,
         .bytes = "ab",
         .whole = true},
        {.name = "more read than asked for",
         .typed = "x abcdef",
         .block = 4096,
         .pipe = false,
         .read_to_the_end = false,
         .limit = 3,
         .bytes = " ab",
         .whole = false},
    };
    for (const UnreadRow& row : rows) {
        SCOPED_TRACE(row.name);
        testing::MemorySource source(row.typed, row.block);
        source.pipe = row.pipe;
        testing::MemorySink output;
        testing::MemorySink errors;
        Console console(source, output, errors);
        ASSERT_EQ(console.take_non_blank(), 'x');
        if (row.read_to_the_end) {
            // No blank ends "ab", so this look ahead goes on until the source reports its end;
            // that is how the console learns that the pipe has nothing more.
            ASSERT_EQ(console.look_ahead_word(255), row.typed.substr(1));
        }
        const Console::Unread rest = console.unread(row.limit);
        EXPECT_EQ(rest.bytes, row.bytes);
        EXPECT_EQ(rest.whole, row.whole);
        EXPECT_EQ(console.taken(), 1U) << "nothing is taken";
    }
}

// At the end of the input there is nothing to take: taking takes nothing.
TEST(Console, TakingAtTheEndTakesNothing) {
    testing::MemorySource source("x");
    testing::MemorySink output;
    testing::MemorySink errors;
    Console console(source, output, errors);
    ASSERT_EQ(console.take_non_blank(), 'x');
    ASSERT_EQ(console.peek(), -1);
    // The end, which peek shows as -1, is not a byte, so the count of bytes taken has to stay at
    // 1.
    console.take();
    EXPECT_EQ(console.taken(), 1U);
    const Console::Unread rest = console.unread(10);
    EXPECT_EQ(rest.bytes, "");
    EXPECT_TRUE(rest.whole);
}

}  // namespace
}  // namespace qelini
