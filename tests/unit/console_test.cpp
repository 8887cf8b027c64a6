#include "dialogue/console.hpp"

#include <gtest/gtest.h>

#include <streambuf>
#include <string>
#include <vector>

#include "memory_dialogue.hpp"

namespace qelini {
namespace {

using testing::MemoryDialogue;

TEST(ReadWord, SkipsEveryKindOfWhitespaceAndStopsAtTheNext) {
    MemoryDialogue dialogue(" \t\r\n\v\f1000\v60\f\r\nyes");
    std::vector<std::string> words;
    for (int i = 0; i < 3; ++i) {
        read_word(dialogue.state);
        words.emplace_back(dialogue.state.answer.text());
    }
    EXPECT_EQ(words, (std::vector<std::string>{"1000", "60", "yes"}));
}

TEST(ReadWord, LeavesTheEndingWhitespaceUnread) {
    MemoryDialogue dialogue("abc\tdef");
    read_word(dialogue.state);
    EXPECT_EQ(dialogue.input.peek(), '\t');
}

TEST(ReadWord, KeepsEveryOtherByteAsTyped) {
    const std::string word = std::string("50%s%n\0\x80\xff", 9);
    MemoryDialogue dialogue(word + "\n");
    read_word(dialogue.state);
    EXPECT_EQ(dialogue.state.answer.text(), word);
}

TEST(ReadWord, CutsALongWordAndDropsItsRest) {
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
        MemoryDialogue words(typed);
        EXPECT_THROW(read_word(words.state), InputEnded) << "input: " << typed;
        MemoryDialogue choices(typed);
        EXPECT_THROW(read_choice(choices.state), InputEnded) << "input: " << typed;
    }
}

TEST(ReadChoice, TakesOneCharacterAndLeavesTheRest) {
    MemoryDialogue dialogue("\n  12 x");
    EXPECT_EQ(read_choice(dialogue.state), '1');
    EXPECT_EQ(read_choice(dialogue.state), '2');
    read_word(dialogue.state);
    EXPECT_EQ(dialogue.state.answer.text(), "x");
}

// Output that reaches its destination only when flushed, and input that notes
// what had reached the destination whenever the program asks for characters.
class HeldOutput : public std::streambuf {
public:
    HeldOutput() { setp(held_, held_ + sizeof held_); }
    std::string delivered;

protected:
    int sync() override {
        delivered.append(pbase(), pptr());
        setp(held_, held_ + sizeof held_);
        return 0;
    }
    int_type overflow(int_type c) override {
        sync();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            sputc(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }

private:
    char held_[4096];
};

class WatchingInput : public std::streambuf {
public:
    WatchingInput(std::string text, const HeldOutput& output) : text_(std::move(text)), output_(output) {}
    std::vector<std::string> seen_when_waiting;

protected:
    int_type underflow() override {
        seen_when_waiting.push_back(output_.delivered);
        if (given_) {
            return traits_type::eof();
        }
        given_ = true;
        setg(text_.data(), text_.data(), text_.data() + text_.size());
        return traits_type::to_int_type(text_[0]);
    }

private:
    std::string text_;
    const HeldOutput& output_;
    bool given_ = false;
};

TEST(Console, EveryReadFlushesThePromptFirst) {
    HeldOutput held;
    std::ostream output(&held);
    WatchingInput watching("7", held);
    std::istream input(&watching);
    std::ostringstream errors;
    DialogueState state(input, output, errors);

    show(state, "Prompt : ");
    EXPECT_EQ(held.delivered, "") << "show alone does not flush";
    read_word(state);
    ASSERT_FALSE(watching.seen_when_waiting.empty());
    EXPECT_EQ(watching.seen_when_waiting.front(), "Prompt : ");

    show(state, "Again : ");
    EXPECT_THROW(read_choice(state), InputEnded);
    EXPECT_EQ(watching.seen_when_waiting.back(), "Prompt : Again : ");
}

TEST(Console, EndLineFlushesAndClearScreenIsTwentyFourLineBreaks) {
    HeldOutput held;
    std::ostream output(&held);
    std::istringstream input;
    std::ostringstream errors;
    DialogueState state(input, output, errors);

    clear_screen(state);
    show(state, "text");
    EXPECT_EQ(held.delivered, "");
    end_line(state);
    EXPECT_EQ(held.delivered, std::string(24, '\n') + "text\n");
}

}  // namespace
}  // namespace qelini
