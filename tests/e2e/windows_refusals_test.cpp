// The Windows build's refusals that a golden folder cannot set up, or whose
// reason Windows words its own way, through the real qelini.exe under wine
// (ctest --preset windows; skipped elsewhere): another process that holds
// qel.ini or the copy's name open (cmd's redirections among them), a directory in the way of the copy, and a
// read-only qel.ini, which only an account other than root is refused there.
// Each row compares the status, both streams, qel.ini and the directory's
// names exactly.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "binary_run.hpp"
#include "file_bytes.hpp"
#include "first_difference.hpp"
#include "line_ends.hpp"
#include "refusal.hpp"
#include "sample_answers.hpp"
#include "temporary_directory.hpp"

namespace qelini {
namespace {

namespace fs = std::filesystem;
using testing::broken_off_settings;
using testing::complete_settings;
using testing::preset_answers;
using testing::preset_records;
using testing::put;
using testing::refused;
using testing::RunOptions;
using testing::slurp;
using testing::with_crlf;

// One byte more than any settings file.
const std::string oversized(1048577, 'x');
// What a refused run shows on the console.
std::string refused_console() {
    return with_crlf(slurp(fs::path(QELINI_CASES_DIR) / "settings_is_a_directory/expected_stdout"));
}

// Compares bytes that may be a MiB long: where they differ, not all of them.
void expect_same_bytes(const std::string& expected, const std::string& actual, const char* what) {
    if (expected != actual) {
        const std::size_t at = testing::first_difference(expected, actual);
        ADD_FAILURE() << what << " differs from byte " << at << " (" << expected.size() << " bytes expected, "
                      << actual.size() << " found): expected \"" << expected.substr(at, 60) << "\", found \""
                      << actual.substr(at, 60) << "\"";
    }
}

std::string emulator() {
    const char* set = std::getenv("QELINI_EMULATOR");
    return set != nullptr ? set : "";
}

// A process that holds a name of the run directory open while the run under
// test starts; its standard input is a pipe, so it goes on until released.
class Holder {
public:
    Holder(const fs::path& directory, const std::vector<std::string>& command) {
        int ends[2];
        if (pipe(ends) != 0) {
            throw std::runtime_error("pipe failed");
        }
        child_ = fork();
        if (child_ == 0) {
            close(ends[1]);
            dup2(ends[0], 0);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            if (chdir(directory.c_str()) != 0) {
                _exit(126);
            }
            std::vector<char*> arguments;
            for (const auto& word : command) {
                arguments.push_back(const_cast<char*>(word.c_str()));
            }
            arguments.push_back(nullptr);
            execvp(arguments[0], arguments.data());
            _exit(127);
        }
        close(ends[0]);
        input_ = ends[1];
    }
    // Gives it `typed`, ends its input and waits: its exit status.
    int release(const std::string& typed = "") {
        if (!typed.empty() && write(input_, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
            ADD_FAILURE() << "the holder took no input";
        }
        close(input_);
        input_ = -1;
        int status = 0;
        waitpid(child_, &status, 0);
        child_ = -1;
        return testing::status_of(status);
    }
    ~Holder() {
        if (child_ > 0) {
            release();
        }
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

private:
    pid_t child_ = -1;
    int input_ = -1;
};

// Who holds what while the run under test starts.
enum class Held {
    nothing,
    settings_by_a_run,          // another qelini run, at its first question
    settings_by_a_program,      // a program writing qel.ini (cmd's redirection)
    old_settings_by_a_program,  // a program writing qel.ini.old
};

struct Row {
    const char* name;
    std::function<void(const fs::path&)> arrange;  // files in the run directory
    Held held;
    bool unprivileged;     // the setup and the run as nobody, not root
    const char* setup;     // bash run in the run directory, as the run's user
    std::string errors;    // standard error, LF line ends
    std::string settings;  // qel.ini afterwards, as its bytes stand
    std::string files;     // the directory's names afterwards
};

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {.name = "qel_ini_being_written_by_another_run",
         .arrange = nullptr,
         .held = Held::settings_by_a_run,
         .unprivileged = false,
         .setup = "",
         .errors = refused + "Device or resource busy\n",
         .settings = with_crlf(preset_records),
         .files = "qel.ini\n"},
        {.name = "qel_ini_open_for_writing_in_another_program",
         .arrange = nullptr,
         .held = Held::settings_by_a_program,
         .unprivileged = false,
         .setup = "",
         .errors = refused + "Device or resource busy\n",
         .settings = "",
         .files = "qel.ini\n"},
        {.name = "qel_ini_over_1_mib",
         .arrange = [](const fs::path& dir) { put(dir / "qel.ini", oversized); },
         .held = Held::nothing,
         .unprivileged = false,
         .setup = "",
         .errors =
             refused +
             "it is 1048577 bytes long, more than any settings file (1048576 bytes at most), so it is neither copied "
             "nor emptied; keep qel.ini elsewhere and empty it (: > qel.ini) to go on\n",
         .settings = oversized,
         .files = "qel.ini\n"},
        // Root may write a read-only file under wine: the run is nobody's.
        {.name = "a_read_only_qel_ini",
         .arrange = nullptr,
         .held = Held::nothing,
         .unprivileged = true,
         .setup = "printf 'old\\n' > qel.ini; chmod 444 qel.ini",
         .errors = refused + "Permission denied\n",
         .settings = "old\n",
         .files = "qel.ini\n"},
        {.name = "a_directory_named_qel_ini_old",
         .arrange =
             [](const fs::path& dir) {
                 put(dir / "qel.ini", complete_settings);
                 fs::create_directory(dir / "qel.ini.old");
             },
         .held = Held::nothing,
         .unprivileged = false,
         .setup = "",
         .errors =
             refused +
             "what it holds cannot be kept in qel.ini.old (Permission denied), so it is left as it was; free some "
             "space, move what is in the way of qel.ini.old, or keep qel.ini elsewhere and empty it (: > qel.ini) to "
             "go on\n",
         .settings = complete_settings,
         .files = "qel.ini\nqel.ini.old\n"},
        {.name = "a_directory_named_qel_ini_partial",
         .arrange =
             [](const fs::path& dir) {
                 put(dir / "qel.ini", broken_off_settings);
                 fs::create_directory(dir / "qel.ini.partial");
             },
         .held = Held::nothing,
         .unprivileged = false,
         .setup = "",
         .errors =
             refused +
             "what it holds cannot be kept in qel.ini.partial (Permission denied), so it is left as it was; free "
             "some space, move what is in the way of qel.ini.partial, or keep qel.ini elsewhere and empty it (: > "
             "qel.ini) to go on\n",
         .settings = broken_off_settings,
         .files = "qel.ini\nqel.ini.partial\n"},
        {.name = "qel_ini_old_open_for_writing_in_another_program",
         .arrange = [](const fs::path& dir) { put(dir / "qel.ini", complete_settings); },
         .held = Held::old_settings_by_a_program,
         .unprivileged = false,
         .setup = "",
         .errors =
             refused +
             "what it holds cannot be kept in qel.ini.old (Permission denied), so it is left as it was; free some "
             "space, move what is in the way of qel.ini.old, or keep qel.ini elsewhere and empty it (: > qel.ini) to "
             "go on\n",
         .settings = complete_settings,
         .files = "qel.ini\nqel.ini.old\n"},
    };
    return table;
}

// Starts the holder of a row and waits until it has the name open: the name
// appears when it is created by the open that holds it.
std::unique_ptr<Holder> start_holder(Held held, const fs::path& dir) {
    std::vector<std::string> command;
    std::string name;
    switch (held) {
        case Held::nothing: return nullptr;
        case Held::settings_by_a_run:
            command = testing::program_command();
            name = "qel.ini";
            break;
        case Held::settings_by_a_program:
            command = {emulator(), "cmd", "/c", "more > qel.ini"};
            name = "qel.ini";
            break;
        case Held::old_settings_by_a_program:
            command = {emulator(), "cmd", "/c", "more > qel.ini.old"};
            name = "qel.ini.old";
            break;
    }
    auto holder = std::make_unique<Holder>(dir, command);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(dir / name) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!fs::exists(dir / name)) {
        throw std::runtime_error("the holder did not open " + name + " within 30 seconds");
    }
    return holder;
}

class WindowsRefusals : public ::testing::TestWithParam<Row> {};

TEST_P(WindowsRefusals, LeaveEverythingAsItWasWithTheRightMessage) {
    if (emulator().empty()) {
        GTEST_SKIP() << "needs the Windows build under wine (ctest --preset windows)";
    }
    const Row& row = GetParam();
    std::unique_ptr<Holder> holder;
    int holder_status = 0;
    RunOptions options;
    options.unprivileged = row.unprivileged;
    options.setup = row.setup;
    options.prepare = [&](const fs::path& dir) {
        if (row.arrange) {
            row.arrange(dir);
        }
        holder = start_holder(row.held, dir);
    };
    // The holder lets go before qel.ini is read: the other run's answers are
    // then complete in it, untouched by the refused run.
    options.inspect = [&](const fs::path&) {
        if (holder) {
            holder_status = holder->release(row.held == Held::settings_by_a_run ? preset_answers : "");
        }
    };
    testing::BinaryRun run;
    try {
        run = testing::run_binary(preset_answers, options);
    } catch (const testing::RunSkipped& skipped) {
        GTEST_SKIP() << skipped.what();
    }

    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.output, refused_console());
    EXPECT_EQ(run.errors, with_crlf(row.errors));
    EXPECT_EQ(run.settings_entry, testing::Entry::file);
    expect_same_bytes(row.settings, run.settings, "qel.ini");
    EXPECT_EQ(run.files, row.files);
    EXPECT_EQ(holder_status, 0) << "the holder did not end as it should";
}

// What a run started by cmd.exe did, with redirections on its command line
// as an admin types them: cmd opens those files itself, in its own share
// mode, before the program starts.
struct CmdRun {
    int status = -1;
    std::string output;
    std::string errors;    // the run directory shown as {dir}
    std::string settings;  // qel.ini afterwards, the run directory as {dir}
    std::string files;     // the names in the run directory, sorted
};

CmdRun run_through_cmd(const std::string& redirections, const std::function<void(const fs::path&)>& arrange) {
    const testing::TemporaryDirectory work("qelini-cmd");
    const fs::path dir = work / "run";
    fs::create_directory(dir);
    fs::copy_file(testing::program_command().back(), dir / "qelini.exe");
    arrange(dir);
    const std::string command = "qelini.exe " + redirections;
    const std::string shell = emulator();
    const pid_t child = fork();
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open((work / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open((work / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(dir.c_str()) != 0) {
            _exit(126);
        }
        execlp(shell.c_str(), shell.c_str(), "cmd", "/c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    CmdRun run;
    run.status = testing::status_of(status);
    run.output = slurp(work / "stdout");
    run.errors = testing::with_directory_shown(slurp(work / "stderr"), dir);
    run.settings = testing::with_directory_shown(slurp(dir / "qel.ini"), dir);
    run.files = testing::names_in(dir);
    return run;
}

// A qel.ini that is also the program's standard input, output or error, as
// cmd's redirection makes it, is refused by the share mode cmd opened it in:
// nothing the program writes goes into it but what cmd sends there.
TEST(WindowsStandardStreams, QelIniRedirectedByCmdIsRefused) {
    if (emulator().empty()) {
        GTEST_SKIP() << "needs the Windows build under wine (ctest --preset windows)";
    }
    const std::string refusal = with_crlf(refused + "Device or resource busy\n");
    const auto answers_file = [](const fs::path& dir) { put(dir / "answers.txt", preset_answers); };
    {
        SCOPED_TRACE("qelini.exe < answers.txt > qel.ini");
        const CmdRun run = run_through_cmd("< answers.txt > qel.ini", answers_file);
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, refusal);
        EXPECT_EQ(run.settings, refused_console());
        EXPECT_EQ(run.files, "answers.txt\nqel.ini\nqelini.exe\n");
    }
    {
        SCOPED_TRACE("qelini.exe < answers.txt 2> qel.ini");
        const CmdRun run = run_through_cmd("< answers.txt 2> qel.ini", answers_file);
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.output, refused_console());
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(run.settings, refusal);
        EXPECT_EQ(run.files, "answers.txt\nqel.ini\nqelini.exe\n");
    }
    {
        SCOPED_TRACE("qelini.exe < qel.ini");
        const CmdRun run =
            run_through_cmd("< qel.ini", [](const fs::path& dir) { put(dir / "qel.ini", preset_answers); });
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.output, refused_console());
        EXPECT_EQ(run.errors, refusal);
        EXPECT_EQ(run.settings, preset_answers);
        EXPECT_EQ(run.files, "qel.ini\nqelini.exe\n");
    }
}

// NUL, the device every Windows has, is no settings file to read: neither
// shown nor taken as the answers, and nothing is created.
TEST(WindowsReadRefusals, TheNullDeviceIsNoSettingsFile) {
    if (emulator().empty()) {
        GTEST_SKIP() << "needs the Windows build under wine (ctest --preset windows)";
    }
    for (const char* mode : {"--show", "--answers"}) {
        SCOPED_TRACE(mode);
        RunOptions options;
        options.arguments = {mode, "NUL"};
        const testing::BinaryRun run = testing::run_binary("", options);
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, "qelini: cannot read NUL: it is a device or a pipe; only a regular file is read\r\n");
        EXPECT_EQ(run.files, "");
    }
}

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

INSTANTIATE_TEST_SUITE_P(Table, WindowsRefusals, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace qelini
