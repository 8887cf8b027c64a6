// Cuts complete answer streams at every byte, runs the binary on each, and
// checks that each run stops at the cut with exactly the records of the
// answers typed before it. The values expected come from the independent
// model of the dialogue, not from the program's own encoders.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "binary_run.hpp"
#include "dialogue_model.hpp"
#include "sample_answers.hpp"

namespace qelini {
namespace {

// How one answer becomes a record; `key` empty for answers that write none
// (a menu choice that is no preset, the pause, the acceptance).
struct Question {
    std::string key;
    std::function<std::string(const std::string&)> encode;
};

std::string as_typed(const std::string& word) { return word; }
std::string as_integer(const std::string& word) { return model::integer_text(word, false); }
std::string as_tenfold(const std::string& word) { return model::integer_text(word, true); }
std::string as_bonus(const std::string& word) { return model::bonus_text(word); }

const std::vector<Question> later_questions = {
    {"lagpeak", as_typed},
    {"lagtimeout", as_tenfold},
    {"lagbare", as_typed},
    {"qelsickremove", as_integer},
    {"lagpent", as_typed},
    {"lagsick", as_typed},
    {"qelmanageobservers", as_typed},
    {"laginvisible", as_typed},
    {"lagverbose", as_integer},
    {"lagslag", as_typed},
    {"lagsuicide", as_typed},
    {"noqelhelp", as_typed},
};

std::vector<Question> custom_pass() {
    return {{"pingmax", as_typed},     {"pingmin", as_typed}, {"laghelp_str", as_bonus},
            {"laghelp_rst", as_bonus}, {"", nullptr},         {"", nullptr}};
}

struct Stream {
    std::string name;
    std::string typed;  // every answer a whitespace-separated word; choices are one character
    std::vector<Question> questions;
};

std::vector<Stream> streams() {
    std::vector<Question> preset = {{"gamemode", as_typed}};
    preset.insert(preset.end(), later_questions.begin(), later_questions.end());

    std::vector<Question> custom = {{"", nullptr}};
    for (int pass = 0; pass < 2; ++pass) {
        const auto questions = custom_pass();
        custom.insert(custom.end(), questions.begin(), questions.end());
    }
    custom.insert(custom.end(), later_questions.begin(), later_questions.end());

    return {
        {"preset", "1" + testing::later_answers, preset},
        {"custom with one rejected pass",
         "x\n1000ms\n100\n1.125\n0.875\nok\n0\n2000\n150\n1.5d1\nabc\ngo\n1\n1000\n2."
         "5\n60\n0\n10\n5\nyes\n1\n0\n1\n1\n0\n",
         custom},
        {"preset with CR LF", "2\r\n1000\r\n3\r\n60\r\n1\r\n4\r\n1\r\n1\r\n1\r\n0\r\n1\r\n1\r\n0\r\n", preset},
    };
}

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
    for (const auto& stream : streams()) {
        SCOPED_TRACE(stream.name);
        const auto words = words_of(stream.typed);
        ASSERT_EQ(words.size(), stream.questions.size()) << "the stream answers every question once";
        ASSERT_EQ(words.back().end - words.back().start, 1U) << "the last answer is one character";

        for (std::size_t cut = 0; cut <= stream.typed.size(); ++cut) {
            std::string expected;
            std::size_t answered = 0;
            for (std::size_t i = 0; i < words.size() && words[i].start < cut; ++i, ++answered) {
                const Question& question = stream.questions[i];
                if (!question.key.empty()) {
                    const std::size_t end = std::min(words[i].end, cut);
                    expected += question.key + " " +
                                question.encode(stream.typed.substr(words[i].start, end - words[i].start)) + "\n";
                }
            }
            const bool complete = answered == words.size();

            const auto run = testing::run_binary(stream.typed.substr(0, cut));
            ASSERT_EQ(run.status, complete ? 0 : 1) << "cut at " << cut;
            ASSERT_EQ(run.settings, expected) << "cut at " << cut;
            ASSERT_EQ(run.errors, model::error_text(model::predict(stream.typed.substr(0, cut)))) << "cut at " << cut;
            ASSERT_EQ(run.output.back(), '\n') << "cut at " << cut;
        }
    }
}

}  // namespace
}  // namespace qelini
