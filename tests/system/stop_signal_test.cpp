// Ctrl-C, SIGTERM and SIGQUIT through the real handler, in a child process: the stop
// line on standard error, the temporary copy removed, and a death by the
// signal for the caller.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "repetition.hpp"
#include "system/signals.hpp"
#include "temporary_directory.hpp"

// The room a stop line is set in comes from this allocation: a test makes
// the larger ones fail, as they do when the heap is nearly spent. The rest
// go through the ordinary allocator, so that delete[] matches.
namespace {
std::size_t refused_above = std::numeric_limits<std::size_t>::max();
}  // namespace

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (size > refused_above) {
        return nullptr;
    }
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace qelini {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// In the child: standard error goes to `file`. A handler gone wrong could
// write its line for ever, so the file stops at a size no stop line comes
// near (the run ignores SIGXFSZ, so the write fails instead).
void send_errors_to(const fs::path& file) {
    const rlimit limit{1 << 20, 1 << 20};
    const rlimit no_core{0, 0};  // a SIGQUIT leaves no core file behind
    setrlimit(RLIMIT_CORE, &no_core);
    const int errors = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || errors < 0 || dup2(errors, 2) < 0) {
        _exit(126);
    }
}

// What a child says when it has set its stops up, done `act` and raised
// SIGTERM: its standard error, once it is known to have died by the signal.
std::string said_when_stopped(const std::function<void()>& act) {
    const testing::TemporaryDirectory temporary("qelini-stop");
    const fs::path& dir = temporary.path();
    const pid_t child = fork();
    if (child == 0) {
        send_errors_to(dir / "stderr");
        std::signal(SIGTERM, SIG_DFL);
        os::prepare_signals();
        act();
        raise(SIGTERM);
        _exit(0);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "the child did not die by the stop";
    return slurp(dir / "stderr");
}

struct StopRow {
    const char* name;
    int signal_number;
    bool registered;  // the temporary file is named to the handler
    bool kept;        // and then handed over (renamed) before the signal
    bool file_remains;
    bool nothing_to_say = false;  // a stop before the run has set its line
};

TEST(StopSignal, SaysWhereTheSettingsAreRemovesTheTemporaryCopyAndDies) {
    const StopRow rows[] = {
        {.name = "Ctrl-C while copying",
         .signal_number = SIGINT,
         .registered = true,
         .kept = false,
         .file_remains = false},
        {.name = "SIGTERM while copying",
         .signal_number = SIGTERM,
         .registered = true,
         .kept = false,
         .file_remains = false},
        {.name = "SIGQUIT while copying",
         .signal_number = SIGQUIT,
         .registered = true,
         .kept = false,
         .file_remains = false},
        {.name = "SIGTERM after the copy is renamed",
         .signal_number = SIGTERM,
         .registered = true,
         .kept = true,
         .file_remains = true},
        {.name = "SIGTERM with nothing named",
         .signal_number = SIGTERM,
         .registered = false,
         .kept = false,
         .file_remains = true},
        {.name = "Ctrl-C before there is anything to say",
         .signal_number = SIGINT,
         .registered = false,
         .kept = false,
         .file_remains = true,
         .nothing_to_say = true},
    };
    for (const StopRow& row : rows) {
        SCOPED_TRACE(row.name);
        const testing::TemporaryDirectory temporary("qelini-stop");
        const fs::path& dir = temporary.path();
        std::ofstream(dir / ".qel.ini.old.1.0") << "copy";
        const pid_t child = fork();
        if (child == 0) {
            send_errors_to(dir / "stderr");
            const int directory = open(dir.c_str(), O_PATH | O_DIRECTORY);
            if (directory < 0) {
                _exit(126);
            }
            std::signal(row.signal_number, SIG_DFL);
            os::prepare_signals();
            // The child starts from what the test process set before it.
            os::set_stop_line_addition("");
            os::set_stop_line(row.nothing_to_say ? ""
                                                 : "qelini: stopped; the earlier settings are kept in qel.ini.old\n");
            if (row.registered) {
                os::remove_when_stopped(directory, ".qel.ini.old.1.0");
            }
            if (row.kept) {
                os::keep_when_stopped();
            }
            raise(row.signal_number);
            _exit(0);  // not reached: the handler ends the process by the signal
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), row.signal_number);
        EXPECT_EQ(slurp(dir / "stderr"),
                  row.nothing_to_say ? "" : "qelini: stopped; the earlier settings are kept in qel.ini.old\n");
        EXPECT_EQ(fs::exists(dir / ".qel.ini.old.1.0"), row.file_remains);
    }
}

// A stop that comes while the stops are held waits for the end of the hold,
// and then says the line set by then: the one true after the change made
// inside it. The hold nests.
TEST(StopSignal, AStopWhileHeldSaysTheLineSetBeforeTheHoldEnds) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGQUIT}) {
        SCOPED_TRACE(signal_number);
        const testing::TemporaryDirectory temporary("qelini-stop");
        const fs::path& dir = temporary.path();
        const pid_t child = fork();
        if (child == 0) {
            send_errors_to(dir / "stderr");
            std::signal(signal_number, SIG_DFL);
            os::prepare_signals();
            os::set_stop_line("qelini: before\n");
            {
                const os::StopsHeld held;
                raise(signal_number);
                { const os::StopsHeld inner; }
                os::set_stop_line("qelini: after\n");
            }
            _exit(0);  // not reached: the stop is acted on as the hold ends
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_EQ(slurp(dir / "stderr"), "qelini: after\n");
    }
}

// A stop while standard error takes nothing (a terminal held with Ctrl-S, a
// reader that has stopped reading), then another signal while the stop line
// waits to be said (Ctrl-C, then SIGTERM from a service manager, or the other
// way round; a hang-up, which interrupts the waiting write, when nothing of
// the line has gone yet or when a part has): the line comes once, whole, when
// the reader goes on, and the run ends by the first stop.
TEST(StopSignal, ASecondStopWhileTheLineWaitsToBeSaidChangesNothing) {
    const std::string short_line = "qelini: stopped; the earlier settings are kept in qel.ini.old\n";
    const std::string long_line =
        "qelini: stopped; there was no earlier qel.ini in /srv" + testing::repeated("/game", 2000) + "\n";
    const struct {
        const char* name;
        int first;
        int second;
        std::size_t room;  // bytes the reader takes before the stop: a block of the pipe free
        const std::string& line;
    } rows[] = {
        {"Ctrl-C, then SIGTERM", SIGINT, SIGTERM, 0, short_line},
        {"SIGTERM, then Ctrl-C", SIGTERM, SIGINT, 0, short_line},
        {"SIGTERM, then a hang-up before any of the line has gone", SIGTERM, SIGHUP, 0, short_line},
        {"SIGTERM, then a hang-up after a part of the line has gone", SIGTERM, SIGHUP, 4096, long_line},
    };
    for (const auto& row : rows) {
        const std::string& line = row.line;
        SCOPED_TRACE(row.name);
        int errors[2];
        ASSERT_EQ(pipe(errors), 0);
        ASSERT_EQ(fcntl(errors[1], F_SETFL, O_NONBLOCK), 0);
        std::string filler;
        for (char byte = 'a'; write(errors[1], &byte, 1) == 1; byte = byte == 'z' ? 'a' : static_cast<char>(byte + 1)) {
            filler += byte;
        }
        ASSERT_EQ(fcntl(errors[1], F_SETFL, 0), 0);
        std::string said;
        char bytes[4096];
        for (std::size_t taken = 0; taken < row.room;) {
            const long n = read(errors[0], bytes, std::min(sizeof bytes, row.room - taken));
            ASSERT_GT(n, 0);
            said.append(bytes, static_cast<std::size_t>(n));
            taken += static_cast<std::size_t>(n);
        }
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t child = fork();
        if (child == 0) {
            if (dup2(errors[1], 2) < 0) {
                _exit(126);
            }
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGTERM, SIG_DFL);
            os::prepare_signals();
            os::set_stop_line(line);
            if (write(started[1], "s", 1) != 1) {
                _exit(126);
            }
            for (;;) {
                pause();
            }
        }
        close(errors[1]);
        close(started[1]);
        char byte = 0;
        ASSERT_EQ(read(started[0], &byte, 1), 1);
        close(started[0]);
        kill(child, row.first);
        usleep(100000);  // time to reach the write that waits
        kill(child, row.second);
        usleep(100000);
        // Read until the end, or until more than the line has come (a handler that says it again and again).
        for (long n; said.size() <= filler.size() + line.size() && (n = read(errors[0], bytes, sizeof bytes)) > 0;) {
            said.append(bytes, static_cast<std::size_t>(n));
        }
        close(errors[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), row.first);
        ASSERT_GE(said.size(), filler.size());
        EXPECT_EQ(said.substr(0, filler.size()), filler);
        EXPECT_EQ(said.substr(filler.size()), line);
    }
}

// A run started under nohup, or in the background of a script, inherits the
// signal ignored: it stays ignored, so the run goes on as it would have
// without prepare_signals(), saying nothing and noting no hang-up.
TEST(StopSignal, ASignalIgnoredAtTheStartStaysIgnored) {
    const struct {
        const char* name;
        int signal_number;
    } rows[] = {
        {"Ctrl-C in a script's background job", SIGINT},
        {"SIGTERM ignored by the caller", SIGTERM},
        {"SIGQUIT ignored by the caller", SIGQUIT},
        {"a hang-up under nohup", SIGHUP},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const testing::TemporaryDirectory temporary("qelini-stop");
        const fs::path& dir = temporary.path();
        const pid_t child = fork();
        if (child == 0) {
            send_errors_to(dir / "stderr");
            std::signal(row.signal_number, SIG_IGN);
            os::prepare_signals();
            os::set_stop_line("qelini: stopped; the earlier settings are kept in qel.ini.old\n");
            raise(row.signal_number);
            _exit(os::hang_up_received() ? 3 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "3: a hang-up was noted";
        EXPECT_EQ(slurp(dir / "stderr"), "");
    }
}

// The stop line names the game directory, which may be as deep as the system
// allows and shown with every byte escaped: it is said whole. A line longer
// than any a run sets is cut, and still ends the line.
TEST(StopSignal, ALineAsLongAsADeepDirectoryMakesItIsSaidWhole) {
    // The longest names the directory twice: the partial copy and the
    // complete one.
    std::string directory = "\"";
    directory += testing::repeated("\\xe9", 4095);
    directory += '"';
    std::string longest =
        "qelini: stopped; the incomplete settings qel.ini held before are kept in qel.ini.partial in ";
    longest += directory;
    longest += " (mv qel.ini.partial qel.ini brings them back); the last complete settings are in qel.ini.old in ";
    longest += directory;
    longest += " (mv qel.ini.old qel.ini brings them back)\n";
    std::string endless = "qelini: stopped; ";
    endless.append(100000, 'x');
    endless += '\n';
    for (const bool cut : {false, true}) {
        const std::string& line = cut ? endless : longest;
        SCOPED_TRACE(line.size());
        const std::string said = said_when_stopped([&line] { os::set_stop_line(line); });
        if (!cut) {
            EXPECT_EQ(said, line);
        } else {
            ASSERT_FALSE(said.empty());
            EXPECT_LT(said.size(), line.size());
            EXPECT_EQ(said.back(), '\n') << "a cut line still ends the line";
            EXPECT_EQ(said.find('\n'), said.size() - 1);
            EXPECT_EQ(line.compare(0, said.size() - 1, said, 0, said.size() - 1), 0) << "the line's start, as it is";
        }
    }
}

// A SIGQUIT ends the run by the signal, as the caller expects, but leaves no
// core file (root's, with the run's memory) in the game's directory, even
// where the caller allows cores.
TEST(StopSignal, ASigquitStopLeavesNoCoreFile) {
    const testing::TemporaryDirectory temporary("qelini-stop");
    const fs::path& dir = temporary.path();
    const pid_t child = fork();
    if (child == 0) {
        send_errors_to(dir / "stderr");
        rlimit cores{};
        getrlimit(RLIMIT_CORE, &cores);
        cores.rlim_cur = cores.rlim_max;
        if (setrlimit(RLIMIT_CORE, &cores) != 0 || chdir(dir.c_str()) != 0) {
            _exit(126);
        }
        std::signal(SIGQUIT, SIG_DFL);
        os::prepare_signals();
        os::set_stop_line("qelini: stopped\n");
        raise(SIGQUIT);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGQUIT);
    EXPECT_FALSE(WCOREDUMP(status)) << "a core was dumped";
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename(), "stderr") << "left in the directory";
    }
}

// What the run adds to its lines (the killed runs' copies it removed) is
// said by the line in force at once, and by every line set after it, before
// the line end; a later addition takes its place, an empty one ends it.
TEST(StopSignal, TheAdditionIsSaidByEveryLineFromThenOn) {
    const std::string long_line = "qelini: stopped; " + std::string(600, 'x') + "\n";
    const struct {
        const char* name;
        std::function<void()> act;
        std::string said;
    } rows[] = {
        {"a line, then an addition",
         [] {
             os::set_stop_line("qelini: before\n");
             os::set_stop_line_addition("removed x");
         },
         "qelini: before; removed x\n"},
        {"an addition, then a line",
         [] {
             os::set_stop_line("qelini: before\n");
             os::set_stop_line_addition("removed x");
             os::set_stop_line("qelini: after\n");
         },
         "qelini: after; removed x\n"},
        {"an addition in place of another",
         [] {
             os::set_stop_line("qelini: before\n");
             os::set_stop_line_addition("removed x");
             os::set_stop_line_addition("removed x, y");
         },
         "qelini: before; removed x, y\n"},
        {"an addition ended",
         [] {
             os::set_stop_line("qelini: before\n");
             os::set_stop_line_addition("removed x");
             os::set_stop_line_addition("");
         },
         "qelini: before\n"},
        {"an empty line says nothing, addition or not",
         [] {
             os::set_stop_line_addition("removed x");
             os::set_stop_line("");
         },
         ""},
        {"a line longer than its first room, with the addition",
         [&long_line] {
             os::set_stop_line(long_line);
             os::set_stop_line_addition("removed x");
         },
         long_line.substr(0, long_line.size() - 1) + "; removed x\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(said_when_stopped([&row] {
                      os::set_stop_line_addition("");
                      row.act();
                  }),
                  row.said);
    }
}

// The stop line changes while the run goes on; a stop that comes meanwhile
// says one whole line, the old or the new, never a mixture. Each trial stops
// a child that changes the line without pause at some moment: unblocked
// stops land inside a change in a few trials of a hundred, so 200 trials
// nearly always show it, and blocked ones never give a mixture.
TEST(StopSignal, AStopWhileTheLineChangesSaysOneWholeLine) {
    // Long lines (a deep game directory) make the change take a while.
    const std::string deep = "/srv" + testing::repeated("/game", 180);
    const std::string before = "qelini: stopped before qel.ini in " + deep + " was changed; it is as it was\n";
    const std::string after = "qelini: stopped; there was no earlier qel.ini in " + deep.substr(0, 400) + "\n";
    const testing::TemporaryDirectory temporary("qelini-stop");
    const fs::path& dir = temporary.path();
    for (int trial = 0; trial < 200; ++trial) {
        const int signal_number = trial % 2 == 0 ? SIGINT : SIGTERM;
        SCOPED_TRACE("trial " + std::to_string(trial));
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t child = fork();
        if (child == 0) {
            send_errors_to(dir / "stderr");
            std::signal(signal_number, SIG_DFL);
            os::prepare_signals();
            os::set_stop_line(before);
            if (write(started[1], "s", 1) != 1) {
                _exit(126);
            }
            for (;;) {
                os::set_stop_line(after);
                os::set_stop_line(before);
            }
        }
        char byte = 0;
        ASSERT_EQ(read(started[0], &byte, 1), 1);
        close(started[0]);
        close(started[1]);
        usleep(static_cast<useconds_t>(100 + 23 * (trial % 40)));
        kill(child, signal_number);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string said = slurp(dir / "stderr");
        EXPECT_TRUE(said == before || said == after) << said;
    }
}

// The room for a line grows by doubling; when the heap cannot give the
// doubled room, the line's own length is enough, and the line is said whole,
// never cut where it names its directory.
TEST(StopSignal, ALineLongerThanItsRoomIsSaidWholeWhenOnlyItsOwnLengthCanBeHad) {
    const auto line_of = [](std::size_t length) {
        std::string line = "qelini: stopped; qel.ini may already be empty; the earlier settings are kept in /srv";
        line += testing::repeated("/game", (length - line.size() - 1) / 5);
        line.resize(length - 1, 'x');
        return line + "\n";
    };
    const struct {
        const char* name;
        std::vector<std::size_t> lengths;  // the lines set, in turn; the last is said
        std::size_t refused_above;         // the allocations that fail
    } rows[] = {
        {"the doubled room of a first line refused", {300, 100, 600}, 1023},
        {"the doubled room of a deep directory's line refused", {20000, 100, 21000}, 32768},
        {"a line set again and again, the doubled room refused", {20000, 100, 21000, 100, 25000}, 25000},
        {"no room at all from the heap: a line of an ordinary directory", {300, 100, 511}, 0},
        {"no room at all from the heap, a longer line before", {300, 5000, 400}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string said_last = line_of(row.lengths.back());
        const std::string said = said_when_stopped([&row, &line_of] {
            refused_above = row.refused_above;
            for (const std::size_t length : row.lengths) {
                os::set_stop_line(line_of(length));
            }
        });
        EXPECT_EQ(said.size(), said_last.size()) << "a cut line names a directory that is not the run's";
        EXPECT_TRUE(said == said_last) << "the line said is not the line set";
    }
}

}  // namespace
}  // namespace qelini
