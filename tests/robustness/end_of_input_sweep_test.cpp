// Cuts complete answer streams at every byte, runs the binary on each, and
// checks that each run stops at the cut with exactly the records of the
// answers typed before it. The order of the questions and the values
// expected come from the independent model of the dialogue, not from the
// program's own code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "binary_run.hpp"
#include "dialogue_model.hpp"
#include "same_text.hpp"
#include "sample_answers.hpp"

namespace qelini {
namespace {

struct Stream {
    std::string name;
    std::string typed;  // every answer a whitespace-separated word; choices are one character
};

const Stream streams[] = {
    {"preset", testing::preset_answers},
    {"custom with one rejected pass",
     "x\n1000ms\n100\n1.125\n0.875\nok\n0\n2000\n150\n1.5d1\nabc\ngo\n1\n1000\n2."
     "5\n60\n0\n10\n5\nyes\n1\n0\n1\n1\n0\n"},
    {"preset with CR LF", "2\r\n1000\r\n3\r\n60\r\n1\r\n4\r\n1\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n"},
};

struct Word {
    std::size_t start;
    std::size_t end;
};

std::vector<Word> words_of(const std::string& typed) {
    std::vector<Word> words;
    const std::string blanks = " \t\n\r\v\f";
    for (std::size_t at = typed.find_first_not_of(blanks); at != std::string::npos;) {
        const std::size_t end = std::min(typed.find_first_of(blanks, at), typed.size());
        words.push_back({at, end});
        at = typed.find_first_not_of(blanks, end);
    }
    return words;
}

TEST(EndOfInputSweep, EveryCutKeepsExactlyTheAnswersTypedBeforeIt) {
    for (const auto& stream : streams) {
        SCOPED_TRACE(stream.name);
        const auto words = words_of(stream.typed);
        // The questions in the order the dialogue asks them, as the model
        // goes through them for the whole stream.
        const std::vector<model::Question> questions = model::predict(stream.typed, false).asked;
        ASSERT_EQ(words.size(), questions.size()) << "the stream answers every question once";
        ASSERT_EQ(words.back().end - words.back().start, 1U) << "the last answer is one character";

        for (std::size_t cut = 0; cut <= stream.typed.size(); ++cut) {
            std::string expected;
            std::size_t answered = 0;
            for (std::size_t i = 0; i < words.size() && words[i].start < cut; ++i, ++answered) {
                const model::Question& question = questions[i];
                if (question.encoding != model::Encoding::none) {
                    const std::size_t end = std::min(words[i].end, cut);
                    const std::string_view word =
                        std::string_view(stream.typed).substr(words[i].start, end - words[i].start);
                    expected += question.key + " " + model::written_value(question.encoding, word) + "\n";
                }
            }
            const bool complete = answered == words.size();

            const auto run = testing::run_binary(stream.typed.substr(0, cut));
            ASSERT_EQ(run.status, complete ? 0 : 1) << "cut at " << cut;
            ASSERT_EQ(run.settings, expected) << "cut at " << cut;
            ASSERT_TRUE(testing::same_text(
                model::error_text(model::predict(stream.typed.substr(0, cut), false), model::Earlier{}, "{dir}"),
                run.errors))
                << "cut at " << cut;
            ASSERT_EQ(run.output.back(), '\n') << "cut at " << cut;
        }
    }
}

// Standard error of real runs in a directory that held each kind of earlier
// qel.ini, against the model: the note of the opening about where the
// earlier settings were kept, the notes on answers, and where the earlier
// settings are at the end of the input.
TEST(EndOfInputSweep, StandardErrorForEveryKindOfEarlierFile) {
    struct Kind {
        const char* name;
        model::Earlier earlier;
    };
    const std::string complete = "gamemode 0\n" + testing::later_records;
    const std::string edited = "noqelhelp\t0\r\n" + testing::later_records_before_the_last;
    const Kind kinds[] = {
        {"none", {}},
        {"empty", {true, "", false}},
        {"complete", {true, complete, false}},
        {"complete, edited by hand", {true, edited, true, "gamemode 2\n"}},
        {"complete beside a complete old copy", {true, edited, true, complete}},
        {"incomplete", {true, testing::broken_off_settings, false}},
        {"incomplete beside an old copy", {true, testing::broken_off_settings, true, "gamemode 2\n"}},
        {"incomplete beside a complete old copy", {true, testing::broken_off_settings, true, complete}},
        {"empty beside a complete old copy", {true, "", true, complete}},
        {"none beside a complete old copy", {false, "", true, complete}},
        {"none beside an old copy cut in its last line", {false, "", true, complete.substr(0, complete.size() - 1)}},
        {"one key without its separator",
         {true, "gamemode 0\n" + testing::later_records_before_the_last + "noqelhelp\n", false}},
    };
    const std::string inputs[] = {
        testing::preset_answers,
        "1 1000 3.5 60",
        std::string("x 1000 100 1.25 1.25 ok 1 1000\0 3", 33),
        testing::preset_answers + " left over",
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        testing::RunOptions options;
        options.prepare = [&kind](const std::filesystem::path& dir) {
            if (kind.earlier.settings) {
                std::ofstream(dir / "qel.ini", std::ios::binary) << kind.earlier.text;
            }
            if (kind.earlier.old_copy) {
                std::ofstream(dir / "qel.ini.old", std::ios::binary) << kind.earlier.old_text;
            }
        };
        for (const std::string& typed : inputs) {
            SCOPED_TRACE(typed);
            const auto run = testing::run_binary(typed, options);
            const model::Prediction predicted = model::predict(typed, false);
            EXPECT_EQ(run.status, predicted.status);
            EXPECT_TRUE(testing::same_text(model::error_text(predicted, kind.earlier, "{dir}"), run.errors));
        }
    }
}

}  // namespace
}  // namespace qelini
