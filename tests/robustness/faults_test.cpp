// Faults around the program, through the built binary: broken console
// streams and a run stopped from outside. (Settings files that cannot be
// created or written are end-to-end fixture cases.)
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>

#include "binary_run.hpp"
#include "sample_answers.hpp"

namespace qelini {
namespace {

using testing::accepted_pass;
using testing::accepted_records;
using testing::InteractiveRun;
using testing::later_answers;
using testing::later_records;
using testing::run_binary;
using testing::RunOptions;

const std::string preset_records = "gamemode 1\n" + later_records;

TEST(ConsoleFaults, BrokenStandardOutputStillWritesEveryAnswer) {
    for (const auto output : {RunOptions::Output::closed, RunOptions::Output::device_full}) {
        RunOptions options;
        options.output = output;
        for (const std::string& typed : {"1" + later_answers, "x" + accepted_pass + later_answers}) {
            const auto run = run_binary(typed, options);
            const bool preset = typed[0] == '1';
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.settings, preset ? preset_records : accepted_records + later_records);
            EXPECT_EQ(run.files, "qel.ini\n");
        }
    }
}

TEST(ConsoleFaults, ClosedStandardErrorDoesNotLetMessagesIntoTheFile) {
    // Were qel.ini opened on the free descriptor 2, the message about the
    // early end of input would land in it.
    RunOptions options;
    options.errors_closed = true;
    const auto run = run_binary("1 1000", options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.settings, "gamemode 1\nlagpeak 1000\n");
    EXPECT_EQ(run.files, "qel.ini\n");
}

TEST(ConsoleFaults, ClosedStandardInputEndsAtTheMenu) {
    RunOptions options;
    options.input_closed = true;
    const auto run = run_binary("", options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.settings, "");
    EXPECT_NE(run.errors.find("input ended before the dialogue was complete"), std::string::npos);
    EXPECT_EQ(run.files, "qel.ini\n");
}

void write_old_settings(const std::filesystem::path& dir) {
    std::ofstream(dir / "qel.ini") << "gamemode 0\nlagpeak 1000\n";
}

TEST(StoppedFromOutside, FewerThanABufferOfRecordsLeavesAnEmptiedFile) {
    InteractiveRun program(write_old_settings);
    program.type("1 1000 3\n");
    ASSERT_TRUE(program.wait_for_prompt("(Example 60) : "));
    const auto run = program.stop_with(SIGTERM);
    EXPECT_EQ(run.status, 128 + SIGTERM);
    EXPECT_EQ(run.settings, "") << "three records are still in the buffer; the old file was emptied";
    EXPECT_EQ(run.files, "qel.ini\n");
}

TEST(StoppedFromOutside, RecordsReachTheFileInWholeBuffers) {
    const std::string rejected_pass = " 1000 100 1.25 1.25 ok 0";
    const int passes = 80;  // 80 four-line blocks of 59 bytes: more than 4096
    std::string typed = "x";
    std::string records;
    for (int i = 0; i < passes; ++i) {
        typed += rejected_pass;
        records += accepted_records;
    }
    ASSERT_GT(records.size(), 4096U);

    InteractiveRun program(write_old_settings);
    program.type(typed + "\n");
    ASSERT_TRUE(program.wait_for_prompt("receive lag adjustments (Example 1000) : ", passes + 1));
    const auto run = program.stop_with(SIGTERM);
    EXPECT_EQ(run.status, 128 + SIGTERM);
    EXPECT_EQ(run.settings, records.substr(0, 4096));
    EXPECT_EQ(run.files, "qel.ini\n");
}

}  // namespace
}  // namespace qelini
