// The two modes that read a settings file back, through the real binary: the
// round trip on every golden case's qel.ini, standard input that is too
// large or never ends in a line break, and a file read with one descriptor to
// spare; standard input and descriptors given as a shell gives them.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "binary_run.hpp"
#include "file_bytes.hpp"
#include "temporary_directory.hpp"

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

// What a bash script printed, and its status; the program is "$qelini" there.
struct ShellRun {
    int status = -1;
    std::string output;
    std::string errors;
};

ShellRun run_in_shell(const std::string& script) {
    const testing::TemporaryDirectory work("qelini-shell");
    testing::put(work.path() / "script", "qelini='" + testing::program_command().back() + "'\n" + script);
    const std::string command = "cd '" + work.path().string() + "' && bash script > out 2> err";
    ShellRun run;
    run.status = WEXITSTATUS(std::system(command.c_str()));
    run.output = slurp(work.path() / "out");
    run.errors = slurp(work.path() / "err");
    return run;
}

// Standard input that is a device is refused before anything is read from
// it, as the names of devices are (timeout ends a run that reads /dev/kmsg,
// which never ends); a terminal or /dev/null is read. A file given on a
// descriptor is the open file itself, even once its name was removed and
// another file has the name /proc shows for it; a process's table of open
// files is never walked by the text of its links; a descriptor the program
// was not given is said to be none.
TEST(SettingsReading, StandardInputAndDescriptorsAsAShellGivesThem) {
    const std::string device =
        "qelini: cannot read standard input: it is a device, neither a terminal nor /dev/null; only those, a pipe or "
        "a regular file are read\n";
    const std::string settings = "printf '1 1000 3 60 1 4 1 1 1 0 1 1 0\\n' | \"$qelini\" --check > d\n";
    const std::string deleted = settings + "printf 'gamemode 0\\n' > 'd (deleted)'\nexec 5<d\nrm d\n";
    const struct {
        const char* name;
        std::string script;
        int status;
        std::string output_begins;
        std::string errors;
    } rows[] = {
        {"--show - of /dev/kmsg", "timeout 10 \"$qelini\" --show - < /dev/kmsg", 255, "", device},
        {"--answers - of /dev/zero", "timeout 10 \"$qelini\" --answers - < /dev/zero", 255, "", device},
        {"--diff - of /dev/urandom", settings + "timeout 10 \"$qelini\" --diff - d < /dev/urandom", 255, "", device},
        {"--show - of /dev/null", "\"$qelini\" --show - < /dev/null", 1, "standard input: 0 lines\n", ""},
        {"--show /dev/stdin of /dev/null", "\"$qelini\" --show /dev/stdin < /dev/null", 255, "",
         "qelini: cannot read /dev/stdin: it is a device; only a regular file is read\n"},
        {"--show of a removed file on descriptor 5", deleted + "\"$qelini\" --show /dev/fd/5", 0,
         "/dev/fd/5: 13 lines\nline 1: gamemode 1: ", ""},
        {"--diff of a removed file on descriptor 5", deleted + "\"$qelini\" --diff /proc/self/fd/5 - < /dev/fd/5", 0,
         "", ""},
        {"--show of another process's descriptor 5",
         deleted + "sleep 30 & pid=$!\n\"$qelini\" --show /proc/$pid/fd/5 2> e\nstatus=$?\nkill $pid\n"
                   "sed \"s/$pid/PID/\" e >&2\nexit $status",
         255, "",
         "qelini: cannot read /proc/PID/fd/5: it is a link of /proc to a file that a process has open; its text is "
         "no path to that file, so it is not followed\n"},
        {"--show /dev/stderr of a file given on descriptor 2", settings + "\"$qelini\" --show /dev/stderr 2< d", 0,
         "/dev/stderr: 13 lines\nline 1: gamemode 1: ", ""},
        // The size limit as for a named file: 1 MiB is read, one byte more is not.
        {"--show of 1 MiB on descriptor 5",
         "head -c 1048576 /dev/zero | tr '\\0' '\\n' > big\n\"$qelini\" --show /dev/fd/5 5< big | head -c 26", 0,
         "/dev/fd/5: 1048576 lines\nl", ""},
        {"--show of 1 MiB and a byte on descriptor 5",
         "head -c 1048576 /dev/zero | tr '\\0' '\\n' > big\nprintf x >> big\n\"$qelini\" --show /dev/fd/5 5< big", 255,
         "", "qelini: cannot read /dev/fd/5: it is larger than 1 MiB; a settings file is far smaller\n"},
        {"--show /dev/fd/3, not given", "exec 3<&-\n\"$qelini\" --show /dev/fd/3", 255, "",
         "qelini: cannot read /dev/fd/3: Bad file descriptor\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.script.find("/dev/kmsg") != std::string::npos && access("/dev/kmsg", R_OK) != 0) {
            continue;  // a kernel that keeps its messages from this account
        }
        const ShellRun run = run_in_shell(row.script);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.output.substr(0, row.output_begins.size()), row.output_begins) << run.output;
        EXPECT_EQ(run.errors, row.errors);
    }
}

}  // namespace
}  // namespace qelini
