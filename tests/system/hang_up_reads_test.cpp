// A read of standard input that the terminal's hang-up ends: it ends like the
// end of the input (0 bytes, no error), so the answers read so far are kept.
// Real descriptors, a real SIGHUP.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "system/descriptors.hpp"
#include "system/signals.hpp"

namespace qelini {
namespace {

// "bytes read, errno" of one read_some().
std::string outcome(long n, int error) { return std::to_string(n) + " " + std::to_string(error); }

std::string read_some_outcome(int descriptor) {
    char bytes[16];
    int error = 0;
    const long n = os::read_some(descriptor, bytes, sizeof bytes, error);
    return outcome(n, error);
}

// Runs `body` in a child with the program's signal set-up; `meanwhile` runs
// in the parent once the child says it is about to read. Returns what the
// body returned, or why the child ended otherwise.
std::string in_child(const std::function<std::string()>& body, const std::function<void(pid_t)>& meanwhile) {
    int report[2];
    if (pipe(report) != 0) {
        return "no pipe";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        std::signal(SIGHUP, SIG_DFL);  // whatever the tests were started under
        os::prepare_signals();
        if (write(report[1], "<", 1) != 1) {
            _exit(126);
        }
        const std::string said = body();
        _exit(write(report[1], said.data(), said.size()) == static_cast<long>(said.size()) ? 0 : 126);
    }
    close(report[1]);
    char ready = 0;
    if (read(report[0], &ready, 1) == 1) {
        meanwhile(child);
    }
    std::string said;
    char bytes[64];
    for (long n; (n = read(report[0], bytes, sizeof bytes)) > 0;) {
        said.append(bytes, static_cast<std::size_t>(n));
    }
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "child ended with status " + std::to_string(status);
    }
    return said;
}

TEST(HangUpReads, AHangUpWhileWaitingForANonBlockingPipeIsTheEndOfTheInput) {
    const std::string said = in_child(
        [] {
            int empty[2];
            if (pipe2(empty, O_NONBLOCK) != 0) {
                return std::string("no pipe");
            }
            return read_some_outcome(empty[0]);
        },
        [](pid_t child) {
            // Time to reach the wait; a hang-up before it ends the read too.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            kill(child, SIGHUP);
        });
    EXPECT_EQ(said, outcome(0, 0));
}

TEST(HangUpReads, AfterAHangUpNothingMoreIsRead) {
    const std::string said = in_child(
        [] {
            int waiting[2];
            if (pipe(waiting) != 0 || write(waiting[1], "1 1000", 6) != 6) {
                return std::string("no pipe");
            }
            raise(SIGHUP);
            const std::string first = read_some_outcome(waiting[0]);
            char rest[16];
            return first + ", " + std::to_string(read(waiting[0], rest, sizeof rest)) + " left";
        },
        [](pid_t) {});
    EXPECT_EQ(said, outcome(0, 0) + ", 6 left");
}

}  // namespace
}  // namespace qelini

namespace qelini {
namespace {

// A terminal that is not the controlling one sends no SIGHUP when its other
// side goes; a read waiting on it fails with EIO. That is a hang-up too, not
// a read error, whatever isatty() says of a terminal that is gone.
TEST(HangUpReads, ATerminalWhoseOtherSideGoesWhileAReadWaitsIsTheEndOfTheInput) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    std::thread gone([master] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        close(master);
    });
    const std::string seen = read_some_outcome(terminal);
    gone.join();
    EXPECT_EQ(seen, outcome(0, 0));
    close(terminal);
}

}  // namespace
}  // namespace qelini
