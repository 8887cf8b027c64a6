// The whole console text, the records, the notes and the status of runs that
// reach the preview tables with every kind of maximum and bonus, against the
// independent model in tests/model/ (which the fuzz targets also compare with).
#include <gtest/gtest.h>

#include <string>

#include "dialogue_model.hpp"
#include "memory_dialogue.hpp"
#include "same_text.hpp"
#include "sample_answers.hpp"

namespace qelini {
namespace {

using testing::later_answers;

struct Pass {
    const char* maximum;
    const char* strength;
    const char* resistance;
};

TEST(ModelAgreement, PreviewTablesForEveryKindOfMaximumAndBonus) {
    const Pass passes[] = {
        {"1000", "1.25", "1.25"},
        {"1e3", "1.25", "-1"},
        {"9", "0", "1"},
        {"1", "2", "0.5"},
        {"0", "1.25", "1.25"},
        {"-5", "1.25", "1.25"},
        {"2147483647", "1.25", "3"},
        {"2147483648", "1", "1"},
        {"15", "abc", "-1e999"},
        {"1005", "1e999", "1e39"},
        {"10000000", "3.4028235e38", "3.40282357e38"},
        {"1000001", "1.25", "1.5d1"},
        {"1000ms", ".5", "5."},
        {"-2147483648", "1", "1"},
        {"19", "1e-300", "1.0000001"},
        {"100", "-1e38", "1e-45"},
    };
    for (const Pass& pass : passes) {
        const std::string typed = std::string("x ") + pass.maximum + " 100 " + pass.strength + " " + pass.resistance +
                                  " ok 0 " + pass.maximum + " 7 " + pass.strength + " " + pass.resistance + " ok 1" +
                                  later_answers;
        SCOPED_TRACE(typed);
        const auto run = testing::run_in_memory(typed);
        const model::Prediction predicted = model::predict(typed);
        EXPECT_TRUE(testing::same_text(predicted.output, run.output));
        EXPECT_TRUE(testing::same_text(model::file_text(predicted.records), run.records));
        EXPECT_TRUE(testing::same_text(model::error_text(predicted), run.errors));
        EXPECT_EQ(run.status, predicted.status);
    }
}

// The input cut at every byte of a run with two passes: the console text
// up to the read that found nothing, then a line end, and the notes and the
// end of the input on standard error.
TEST(ModelAgreement, TheConsoleTextWhereverTheInputEnds) {
    const std::string typed = "x 1005 100 1.125 abc ok 07 15 9 1.5 1.5 p 1" + later_answers;
    for (std::size_t cut = 0; cut <= typed.size(); ++cut) {
        const std::string given = typed.substr(0, cut);
        const auto run = testing::run_in_memory(given);
        const model::Prediction predicted = model::predict(given);
        ASSERT_TRUE(testing::same_text(predicted.output, run.output)) << "cut at " << cut;
        ASSERT_TRUE(testing::same_text(model::error_text(predicted), run.errors)) << "cut at " << cut;
        ASSERT_EQ(run.status, predicted.status) << "cut at " << cut;
    }
}

}  // namespace
}  // namespace qelini
