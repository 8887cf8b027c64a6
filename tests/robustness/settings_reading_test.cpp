// The two modes that read a settings file back, through the real binary: the
// round trip on every golden case's qel.ini, standard input that is too
// large or never ends in a line break, and a file read with one descriptor to
// spare.
#include <fcntl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "binary_run.hpp"
#include "file_bytes.hpp"

namespace qelini {
namespace {

namespace fs = std::filesystem;
using testing::BinaryRun;
using testing::run_binary;
using testing::RunOptions;
using testing::slurp;

BinaryRun run_mode(const std::string& mode, const std::string& typed) {
    RunOptions options;
    options.arguments = {mode, "-"};
    return run_binary(typed, options);
}

// Every qel.ini that a complete run of a golden case wrote: qelini --answers
// piped into qelini in an empty directory writes the same bytes.
TEST(SettingsReading, TheAnswersOfEveryGoldenCaseMakeItsFileAgain) {
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(QELINI_CASES_DIR)) {
        const fs::path settings = entry.path() / "expected_qel.ini";
        if (!fs::exists(settings) || slurp(entry.path() / "expected_status") != "0\n" ||
            fs::exists(entry.path() / "arguments")) {
            continue;
        }
        const std::string file = slurp(settings);
        const BinaryRun answers = run_mode("--answers", file);
        ASSERT_EQ(answers.status, 0) << entry.path() << "\n" << answers.errors;
        EXPECT_EQ(answers.errors, "") << entry.path();
        const BinaryRun again = run_binary(answers.output);
        EXPECT_EQ(again.status, 0) << entry.path();
        EXPECT_EQ(again.settings, file) << entry.path() << "\n" << answers.output;
        EXPECT_EQ(again.files, "qel.ini\n") << entry.path();
        ++checked;
    }
    EXPECT_GE(checked, 6);
}

TEST(SettingsReading, StandardInputIsReadUpToOneMebibyteAndOneByte) {
    const std::size_t mebibyte = 1024 * 1024;
    for (const char* mode : {"--show", "--answers"}) {
        const BinaryRun at_limit = run_mode(mode, std::string(mebibyte, 'x'));
        EXPECT_EQ(at_limit.status, 1) << mode << ": read, and not the shape a run writes";
        const BinaryRun over = run_mode(mode, std::string(mebibyte + 1, 'x'));
        EXPECT_EQ(over.status, 255) << mode;
        EXPECT_EQ(over.output, "") << mode;
        EXPECT_EQ(over.errors,
                  "qelini: cannot read standard input: it is larger than 1 MiB; a settings file is far smaller\n");
    }
    RunOptions options;
    options.arguments = {"--show", "-"};
    const RunOptions::Generated ten_megabytes{"gamemode ", "1", 10U * 1000U * 1000U, ""};
    options.generated_input = &ten_megabytes;
    const BinaryRun line = run_binary("", options);
    EXPECT_EQ(line.status, 255);
    EXPECT_EQ(line.files, "");
}

TEST(SettingsReading, AFileOfAnyBytesGetsAVerdictNamingItsLine) {
    const std::string bytes("gamemode 1\nlag\0peak 1\xff\xfe\r\n\x1b]0;x\x07", 27);
    const BinaryRun shown = run_mode("--show", bytes);
    EXPECT_EQ(shown.status, 1);
    EXPECT_NE(shown.output.find("  line 2: an unknown key"), std::string::npos) << shown.output;
    EXPECT_EQ(shown.output.find('\x1b'), std::string::npos) << "no control sequence reaches the terminal";
    const BinaryRun answers = run_mode("--answers", bytes);
    EXPECT_EQ(answers.status, 1);
    EXPECT_EQ(answers.output, "");
    EXPECT_EQ(answers.errors,
              "qelini: standard input, line 2: an unknown key: a run writes no such key; no answers are made (qelini "
              "--show lists what differs from what a run writes)\n");
}

// A value a run wrote as typed may carry an escape sequence: --answers sends
// it to a terminal escaped, says that such a screen cannot be fed back, and
// writes it exactly into a file; both feed back the same file.
TEST(SettingsReading, TheAnswersReachATerminalEscapedAndAFileExactly) {
    const std::string settings =
        "gamemode 1\nlagpeak 1000\nlagtimeout 30\nlagbare 60\nqelsickremove 1\nlagpent 4\n"
        "lagsick 1\nqelmanageobservers \x1b]0;owned\x07\nlaginvisible 1\nlagverbose 0\n"
        "lagslag 1\nlagsuicide 1\nnoqelhelp 0\n";
    const auto with_settings = [&settings](const fs::path& run_dir) {
        std::ofstream(run_dir / "qel.ini", std::ios::binary) << settings;
    };
    BinaryRun terminal;
    try {
        terminal = testing::run_with_terminal_output({"--answers"}, with_settings);
    } catch (const testing::RunSkipped& skipped) {
        GTEST_SKIP() << skipped.what();
    }
    EXPECT_EQ(terminal.status, 0);
    EXPECT_EQ(terminal.output, "1\n1000\n3\n60\n1\n4\n1\n\"\\x1b]0;owned\\x07\"\n1\n0\n1\n1\n0\n");
    EXPECT_EQ(terminal.errors,
              "qelini: 1 answer holds bytes that are not printable ASCII, shown quoted and escaped as --show shows "
              "them, so this screen cannot be fed back to a run; into a file or a pipe, --answers writes them "
              "exactly\n");

    RunOptions options;
    options.arguments = {"--answers"};
    options.prepare = with_settings;
    const BinaryRun file = run_binary("", options);
    EXPECT_EQ(file.status, 0);
    EXPECT_EQ(file.output, "1\n1000\n3\n60\n1\n4\n1\n\x1b]0;owned\x07\n1\n0\n1\n1\n0\n");
    EXPECT_EQ(file.errors, "");
    const BinaryRun again = run_binary(file.output);
    EXPECT_EQ(again.settings, settings);
}

// With one descriptor to spare above the standard three, the walk's current
// directory takes it, whichever standard stream is closed, and the file is
// what cannot be opened.
TEST(SettingsReading, OneDescriptorToSpareIsTheDirectorysAndTheFileCannotBeOpened) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime checks a virtual call through a pipe of its own:
    // with no descriptor to spare it reports the call as one on a bad object.
    GTEST_SKIP() << "a sanitized run needs descriptors of its own";
#endif
    // A descriptor the test's runner left open would take the one to spare.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        const int descriptor = std::stoi(entry.path().filename().string());
        if (const int flags = fcntl(descriptor, F_GETFD); descriptor > 2 && flags != -1) {
            fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
        }
    }
    for (const RunOptions::Output output : {RunOptions::Output::captured, RunOptions::Output::closed}) {
        RunOptions options;
        options.arguments = {"--show", "qel.ini"};
        options.output = output;
        options.open_files_limit = 4;
        options.prepare = [](const fs::path& run_dir) { std::ofstream(run_dir / "qel.ini") << "gamemode 1\n"; };
        const BinaryRun run = run_binary("", options);
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors,
                  "qelini: cannot read qel.ini: the program may not open another file (Too many open files)\n");
    }
}

}  // namespace
}  // namespace qelini
