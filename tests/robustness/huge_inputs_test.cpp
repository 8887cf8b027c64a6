// Inputs far larger than any dialogue: the program must get through them to
// the end with the same memory as a small run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "binary_run.hpp"
#include "sample_answers.hpp"

namespace qelini {
namespace {

namespace fs = std::filesystem;
using testing::accepted_pass;
using testing::accepted_records;
using testing::BinaryRun;
using testing::later_answers;
using testing::later_records;
using testing::run_binary;
using testing::RunOptions;

constexpr std::size_t hundred_megabytes = 100U * 1000U * 1000U;

// An input file built from pieces, the middle one repeated; removed with the
// object.
class InputFile {
public:
    InputFile(const std::string& head, const std::string& repeated, std::size_t times, const std::string& tail)
        : path_(fs::temp_directory_path() / ("qelini-huge-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::ofstream out(path_, std::ios::binary);
        out << head;
        std::string block;
        const std::size_t per_block = std::max<std::size_t>(1, 65536 / repeated.size());
        for (std::size_t i = 0; i < per_block; ++i) {
            block += repeated;
        }
        std::size_t left = times;
        for (; left >= per_block; left -= per_block) {
            out << block;
        }
        for (; left > 0; --left) {
            out << repeated;
        }
        out << tail;
    }
    ~InputFile() { fs::remove(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

BinaryRun run_on(const InputFile& input) {
    RunOptions options;
    options.output = RunOptions::Output::discarded;
    options.input_file = input.path();
    return run_binary("", options);
}

// Peak memory must not grow with the input. Sanitizer builds keep freed
// memory in quarantine on purpose, so only their other checks count.
void expect_flat_memory(const BinaryRun& run) {
#if defined(__SANITIZE_ADDRESS__)
    (void)run;
#else
    RunOptions options;
    options.output = RunOptions::Output::discarded;
    const long small_run_kib = run_binary("x" + accepted_pass + later_answers, options).peak_rss_kib;
    EXPECT_LE(run.peak_rss_kib, small_run_kib + 1024) << "peak RSS in KiB, a small run took " << small_run_kib;
#endif
}

TEST(HugeInputs, AHundredMegabyteWordIsCutToItsFirst255Characters) {
    const InputFile input("1 ", "a", hundred_megabytes, later_answers.substr(later_answers.find(" 3 ")));
    const auto run = run_on(input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.settings, "gamemode 1\nlagpeak " + std::string(255, 'a') + "\n" +
                                later_records.substr(later_records.find("lagtimeout")));
    expect_flat_memory(run);
}

TEST(HugeInputs, AHundredMegabytesOfWhitespaceAreSkipped) {
    const InputFile input("1", " \t\r\n\v\f", hundred_megabytes / 6, later_answers);
    const auto run = run_on(input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.settings, "gamemode 1\n" + later_records);
    expect_flat_memory(run);
}

TEST(HugeInputs, AHundredThousandRejectedPasses) {
    const std::size_t passes = 100'000;
    const InputFile input("x", " 1000 100 1.25 1.25 ok 0", passes, accepted_pass + later_answers);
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
