// Inputs far larger than any dialogue: the program must get through them to
// the end with the same memory as a small run.
#include <gtest/gtest.h>

#include <string>

#include "binary_run.hpp"
#include "sample_answers.hpp"

namespace qelini {
namespace {

using testing::accepted_pass;
using testing::accepted_records;
using testing::BinaryRun;
using testing::later_answers;
using testing::later_records;
using testing::run_binary;
using testing::RunOptions;

constexpr std::size_t hundred_megabytes = 100U * 1000U * 1000U;

using Generated = RunOptions::Generated;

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
    static const long small_run_kib = [] {
        RunOptions options;
        options.output = RunOptions::Output::discarded;
        return run_binary("x" + accepted_pass + later_answers, options).peak_rss_kib;
    }();
    EXPECT_LE(run.peak_rss_kib, small_run_kib + 1024) << "peak RSS in KiB, a small run took " << small_run_kib;
#endif
}

TEST(HugeInputs, AHundredMegabyteWordIsCutToItsFirst255CharactersAndSaysSo) {
    const Generated input{"1 ", "a", hundred_megabytes, testing::answers_from(later_answers, 1)};
    const auto run = run_on(input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.settings, "gamemode 1\nlagpeak " + std::string(255, 'a') + "\n" +
                                later_records.substr(later_records.find("lagtimeout")));
    EXPECT_EQ(run.errors,
              "qelini: the answer to lagpeak was 100000000 bytes long; only its first 255 are written\n"
              "qelini: the answer to lagpeak, \"" +
                  std::string(255, 'a') + "\", is written as typed; the question asks for a number\n");
    expect_flat_memory(run);
}

TEST(HugeInputs, AHundredMegabytesOfWhitespaceAreSkipped) {
    const Generated input{"1", " \t\r\n\v\f", hundred_megabytes / 6, later_answers};
    const auto run = run_on(input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.settings, "gamemode 1\n" + later_records);
    expect_flat_memory(run);
}

TEST(HugeInputs, AHundredThousandRejectedPasses) {
    const std::size_t passes = 100'000;
    const Generated input{"x", " 1000 100 1.25 1.25 ok 0", passes, accepted_pass + later_answers};
    const auto run = run_on(input);
    EXPECT_EQ(run.status, 0);
    std::string expected;
    expected.reserve((passes + 1) * accepted_records.size() + later_records.size());
    for (std::size_t i = 0; i <= passes; ++i) {
        expected += accepted_records;
    }
    expected += later_records;
    EXPECT_EQ(run.settings.size(), expected.size());
    EXPECT_TRUE(run.settings == expected) << "qel.ini differs from the expected records";
    expect_flat_memory(run);
}

}  // namespace
}  // namespace qelini
