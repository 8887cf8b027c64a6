// The opening of the settings file with the lock put in by the test: a file
// system without locks is written unlocked, a held lock and a failing lock
// refuse, and the file is looked at again once locked.
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "file_bytes.hpp"
#include "settings/settings_file.hpp"
#include "system/settings_opening.hpp"
#include "system/signals.hpp"

namespace qelini {
namespace {

namespace fs = std::filesystem;
using testing::slurp;

int lock_error = 0;
int failing_lock(int) {
    errno = lock_error;
    return -1;
}

// Another name for the file appears between the open and the lock.
int linking_lock(int descriptor) {
    if (link("qel.ini", "other-name") != 0) {
        ADD_FAILURE() << "cannot make the second name: " << std::strerror(errno);
    }
    return os::lock_exclusively(descriptor);
}

// Another run opens and locks the file this run has just created, before
// this run's lock: the point where two runs started together meet.
int another_run = -1;
int lock_after_another_run(int descriptor) {
    another_run = open("qel.ini", O_WRONLY | O_CLOEXEC);
    if (another_run < 0 || flock(another_run, LOCK_EX | LOCK_NB) != 0) {
        ADD_FAILURE() << "the other run cannot take the file: " << std::strerror(errno);
    }
    return os::lock_exclusively(descriptor);
}

class SettingsFileCreation : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qelini-opening-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(directory_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(directory_);
    }
    static void plant_old_settings() { std::ofstream("qel.ini") << "gamemode 0\n"; }

    fs::path directory_;
    fs::path previous_;
};

struct LockRow {
    const char* name;
    int error;
    const char* reason;  // empty: opened unlocked
};

TEST_F(SettingsFileCreation, LockFailures) {
    const LockRow rows[] = {
        {"no locks on this file system", ENOLCK, ""},
        {"locks not supported", EOPNOTSUPP, ""},
        {"locks not valid here", EINVAL, ""},
        {"held by another process", EWOULDBLOCK, "a lock is held on it by another process"},
        {"the lock itself fails", EIO, "cannot lock it: Input/output error"},
        {"out of memory for the lock", ENOMEM, "cannot lock it: Cannot allocate memory"},
    };
    for (const LockRow& row : rows) {
        SCOPED_TRACE(row.name);
        plant_old_settings();
        fs::remove("qel.ini.partial");
        lock_error = row.error;
        const SettingsDestination opened = create_named_settings_file("qel.ini", failing_lock);
        EXPECT_EQ(opened.refusal, row.reason);
        if (*row.reason == '\0') {
            ASSERT_TRUE(opened.sink);
            std::string reason;
            EXPECT_TRUE(opened.sink->close(reason)) << reason;
            EXPECT_EQ(slurp("qel.ini"), "") << "written unlocked, emptied first";
            EXPECT_EQ(slurp("qel.ini.partial"), "gamemode 0\n") << "kept as incomplete settings";
        } else {
            EXPECT_FALSE(opened.sink);
            EXPECT_EQ(slurp("qel.ini"), "gamemode 0\n") << "a refused file is not emptied";
            EXPECT_FALSE(fs::exists("qel.ini.partial"));
        }
    }
}

TEST_F(SettingsFileCreation, ARefusedLockRemovesTheFileTheRunCreated) {
    lock_error = EIO;
    const SettingsDestination opened = create_named_settings_file("qel.ini", failing_lock);
    EXPECT_FALSE(opened.sink);
    EXPECT_EQ(opened.refusal, "cannot lock it: Input/output error");
    EXPECT_FALSE(fs::exists("qel.ini"));
}

TEST_F(SettingsFileCreation, TheFileIsLookedAtAgainOnceLocked) {
    plant_old_settings();
    const SettingsDestination opened = create_named_settings_file("qel.ini", linking_lock);
    EXPECT_FALSE(opened.sink);
    EXPECT_EQ(opened.refusal,
              "it has 2 names (hard links); writing it would change the file under its other names too");
    EXPECT_EQ(slurp("qel.ini"), "gamemode 0\n");
}

}  // namespace
}  // namespace qelini

namespace qelini {
namespace {

TEST_F(SettingsFileCreation, ARefusedRunLeavesTheFileAnotherRunHasOpen) {
    const SettingsDestination opened = create_named_settings_file("qel.ini", lock_after_another_run);
    EXPECT_FALSE(opened.sink);
    EXPECT_EQ(opened.refusal, "a lock is held on it by another process");
    struct stat named {};
    struct stat held {};
    ASSERT_EQ(stat("qel.ini", &named), 0) << "the file the other run writes was removed";
    ASSERT_EQ(fstat(another_run, &held), 0);
    EXPECT_EQ(named.st_ino, held.st_ino);
    close(another_run);
}

// A run stopped while it waits for another program's lease on the old file
// says that the file is as it was, and it is.
TEST_F(SettingsFileCreation, AStopWhileWaitingForALeaseLeavesTheFileAsItWas) {
    plant_old_settings();
    int go[2];
    int waiting[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(waiting), 0);
    const pid_t run = fork();
    if (run == 0) {
        const int errors = open("stderr", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        char ready = 0;
        if (errors < 0 || dup2(errors, 2) < 0 || read(go[0], &ready, 1) != 1) {
            _exit(126);
        }
        std::signal(SIGTERM, SIG_DFL);
        os::prepare_signals();
        create_named_settings_file("qel.ini", os::lock_exclusively, [&](const std::string&) {
            if (write(waiting[1], "w", 1) != 1) {
                _exit(126);
            }
        });
        _exit(0);  // not reached: the lease is never let go
    }
    // The lease's holder is told of the break by SIGIO, which would end it.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGIO, &ignore, &previous);
    const int leased = open("qel.ini", O_RDONLY | O_CLOEXEC);
    const bool leasing = leased >= 0 && fcntl(leased, F_SETLEASE, F_RDLCK) == 0;
    char notice = 0;
    if (leasing && write(go[1], "g", 1) == 1 && read(waiting[0], &notice, 1) == 1) {
        kill(run, SIGTERM);
    } else {
        kill(run, SIGKILL);
    }
    int status = 0;
    waitpid(run, &status, 0);
    if (leased >= 0) {
        fcntl(leased, F_SETLEASE, F_UNLCK);
        close(leased);
    }
    sigaction(SIGIO, &previous, nullptr);
    for (const int end : {go[0], go[1], waiting[0], waiting[1]}) {
        close(end);
    }
    if (!leasing) {
        GTEST_SKIP() << "this file system gives no leases";
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(slurp("stderr"),
              "qelini: stopped before qel.ini in " + directory_.string() + " was changed; it is as it was\n");
    EXPECT_EQ(slurp("qel.ini"), "gamemode 0\n");
}

struct LeaseWaitRow {
    const char* break_time;  // what the system says of its lease-break time
    const char* wait;        // how the notice says the wait ends
};

// While another program holds a lease on the old file, the admin is told how
// long the wait may last, as the system says it. The system's setting is put
// in for one run, in a mount namespace of its own.
TEST_F(SettingsFileCreation, TheLeaseWaitNoticeSaysHowLongTheWaitMayLast) {
    const LeaseWaitRow rows[] = {
        {"45\n", "at most 45 seconds"},
        {"0\n", "at most 0 seconds"},
        {"", "as long as the system allows"},
    };
    for (const LeaseWaitRow& row : rows) {
        SCOPED_TRACE(row.break_time);
        plant_old_settings();
        std::ofstream("break-time") << row.break_time;
        const std::string break_time = (directory_ / "break-time").string();
        int go[2];
        int notices[2];
        ASSERT_EQ(pipe(go), 0);
        ASSERT_EQ(pipe(notices), 0);
        const pid_t run = fork();
        if (run == 0) {
            close(notices[0]);
            char ready = 0;
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount(break_time.c_str(), "/proc/sys/fs/lease-break-time", nullptr, MS_BIND, nullptr) != 0) {
                _exit(77);
            }
            if (read(go[0], &ready, 1) != 1) {
                _exit(126);
            }
            create_named_settings_file("qel.ini", os::lock_exclusively, [&](const std::string& message) {
                const std::string line = message + "\n";
                if (write(notices[1], line.data(), line.size()) != static_cast<long>(line.size())) {
                    _exit(126);
                }
            });
            _exit(0);
        }
        close(notices[1]);
        // The lease's holder is told of the break by SIGIO, which would end it.
        struct sigaction ignore {};
        struct sigaction previous {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGIO, &ignore, &previous);
        const int leased = open("qel.ini", O_RDONLY | O_CLOEXEC);
        const bool leasing = leased >= 0 && fcntl(leased, F_SETLEASE, F_RDLCK) == 0;
        std::string notice;
        if (leasing && write(go[1], "g", 1) == 1) {
            char c = 0;
            while (read(notices[0], &c, 1) == 1 && c != '\n') {
                notice += c;
            }
        }
        if (leased >= 0) {
            fcntl(leased, F_SETLEASE, F_UNLCK);
            close(leased);
        }
        close(go[1]);
        int status = 0;
        waitpid(run, &status, 0);
        sigaction(SIGIO, &previous, nullptr);
        for (const int end : {go[0], notices[0]}) {
            close(end);
        }
        if (!leasing) {
            GTEST_SKIP() << "this file system gives no leases";
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
            GTEST_SKIP() << "no mount namespace here (the test needs root)";
        }
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_EQ(notice, "qel.ini in " + directory_.string() +
                              " is held by another program (a lease); waiting for it to let go, " + row.wait);
    }
}

}  // namespace
}  // namespace qelini
