// The opening of the settings file with its system calls put in on a plan:
// a file system without locks is written unlocked, a held lock and a
// failing lock refuse, and the file is looked at again once locked; further
// down, every call of the opening, of the walk and of the check at the close.
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fault_plan.hpp"
#include "file_bytes.hpp"
#include "settings/problem_text.hpp"
#include "settings/settings_file.hpp"
#include "system/open_at_posix.hpp"
#include "system/settings_opening.hpp"
#include "system/signals.hpp"
#include "temporary_directory.hpp"

namespace qelini {
namespace {

namespace fs = std::filesystem;
using testing::Call;
using testing::Fault;
using testing::FaultPlan;
using testing::slurp;

// Another name for the file appears between the open and the lock.
void second_name_made() {
    if (link("qel.ini", "other-name") != 0) {
        ADD_FAILURE() << "cannot make the second name: " << std::strerror(errno);
    }
}

// Another run opens and locks the file this run has just created, before
// this run's lock: the point where two runs started together meet.
int another_run = -1;
void another_run_takes_it() {
    another_run = open("qel.ini", O_WRONLY | O_CLOEXEC);
    if (another_run < 0 || flock(another_run, LOCK_EX | LOCK_NB) != 0) {
        ADD_FAILURE() << "the other run cannot take the file: " << std::strerror(errno);
    }
}

class SettingsFileCreation : public testing::InTemporaryDirectory {
protected:
    static void plant_old_settings() { std::ofstream("qel.ini") << "gamemode 0\n"; }
    const fs::path& directory() const { return top_.path(); }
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
        const FaultPlan plan({{.call = Call::lock, .error = row.error}});
        const SettingsDestination opened = create_settings_file();
        EXPECT_TRUE(plan.every_fault_reached());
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
    const FaultPlan plan({{.call = Call::lock, .error = EIO}});
    const SettingsDestination opened = create_settings_file();
    EXPECT_FALSE(opened.sink);
    EXPECT_EQ(opened.refusal, "cannot lock it: Input/output error");
    EXPECT_FALSE(fs::exists("qel.ini"));
}

TEST_F(SettingsFileCreation, TheFileIsLookedAtAgainOnceLocked) {
    plant_old_settings();
    const FaultPlan plan({{.call = Call::lock, .before = second_name_made}});
    const SettingsDestination opened = create_settings_file();
    EXPECT_FALSE(opened.sink);
    EXPECT_EQ(opened.refusal,
              "it has 2 names (hard links); writing it would change the file under its other names too");
    EXPECT_EQ(slurp("qel.ini"), "gamemode 0\n");
}

TEST_F(SettingsFileCreation, ARefusedRunLeavesTheFileAnotherRunHasOpen) {
    const FaultPlan plan({{.call = Call::lock, .before = another_run_takes_it}});
    const SettingsDestination opened = create_settings_file();
    EXPECT_FALSE(opened.sink);
    EXPECT_EQ(opened.refusal,
              "a lock is held on it by another process; the qel.ini this run created is left there, as another "
              "process has it open");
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
        create_settings_file([&](const std::string&) {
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
              "qelini: stopped before qel.ini in " + directory().string() + " was changed; it is as it was\n");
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
        {"45\n", "about 45 seconds at most"},
        {"0\n", "about 0 seconds at most"},
        {"", "as long as the system allows"},
        {"19\n", "about 19 seconds at most"},
        {"9223372036854775807\n", "about 9223372036854775807 seconds at most"},
        {"9223372036854775808\n", "as long as the system allows"},
        {"00000000000000000000000000000045\n", "as long as the system allows"},  // longer than any the kernel writes
        {"-5\n", "as long as the system allows"},
        {"\n", "as long as the system allows"},
        {"45 seconds\n", "as long as the system allows"},
        {"soon\n", "as long as the system allows"},
    };
    for (const LeaseWaitRow& row : rows) {
        SCOPED_TRACE(row.break_time);
        plant_old_settings();
        std::ofstream("break-time") << row.break_time;
        const std::string break_time = (directory() / "break-time").string();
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
            create_settings_file([&](const std::string& message) {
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
        EXPECT_EQ(notice, "qel.ini in " + directory().string() +
                              " is held by another program (a lease); waiting for it to let go, " + row.wait);
    }
}

// The opening's own system calls, the walk's among them, put in on a plan:
// each row makes one of them fail, or report another kind of file, or lets
// the file change between two of them, and states what the admin gets (the
// reason, or the file opened), what is left at the name, and that no
// descriptor is left open.

using Kind = os::FileProblem::Kind;

// What other programs do meanwhile, in the rows.
// Another run writes the file this run created, lets go of it and leaves.
void another_run_wrote() { std::ofstream("qel.ini") << "gamemode 1\n"; }
// Another program moves the created file away and puts an empty one of its
// own at the name.
void name_taken() {
    if (rename("qel.ini", "moved.ini") != 0) {
        ADD_FAILURE() << "cannot move the file: " << std::strerror(errno);
    }
    std::ofstream("qel.ini").flush();
}
void link_swapped_in() {
    if (unlink("qel.ini") != 0 || symlink("target.ini", "qel.ini") != 0) {
        ADD_FAILURE() << "cannot swap the link in: " << std::strerror(errno);
    }
}
// The same link to the target by its absolute path, which the walk follows
// from / again.
void absolute_link_swapped_in() {
    const std::string target = (std::filesystem::current_path() / "target.ini").string();
    if (unlink("qel.ini") != 0 || symlink(target.c_str(), "qel.ini") != 0) {
        ADD_FAILURE() << "cannot swap the link in: " << std::strerror(errno);
    }
}
void other_file_planted() { std::ofstream("other.ini") << "not the settings\n"; }
void lease_broken_by_another_open() { raise(SIGIO); }

long lease_break_time() {
    std::ifstream setting("/proc/sys/fs/lease-break-time");
    long seconds = -1;
    setting >> seconds;
    return seconds;
}

std::size_t open_descriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

constexpr const char* old_settings = "gamemode 0\n";

struct OpeningRow {
    const char* name;
    const char* before;  // qel.ini's bytes before the run; nullptr: none
    std::vector<Fault> plan;
    Kind kind;             // Kind::none: opened
    int error;             // of the problem
    const char* sentence;  // refused: what the admin is told
    const char* left;      // qel.ini's bytes afterwards; nullptr: no file
    uid_t owner = 0;       // the old file's owner, when not root
};

// The walk looks at the last name before the opening does (the first look),
// so the look before a lease is waited for is the second.
TEST_F(SettingsFileCreation, EveryCallOfTheOpening) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root: some old files are another account's";
    }
    const std::vector<OpeningRow> rows = {
        {.name = "the directory cannot be held open",
         .before = old_settings,
         .plan = {{.call = Call::open_directory, .nth = 1, .error = EMFILE}},
         .kind = Kind::call_failed,
         .error = EMFILE,
         .sentence = "the program may not open another file (Too many open files)",
         .left = old_settings},
        {.name = "the open is not permitted, the file another account's",
         .before = old_settings,
         .plan = {{.call = Call::open_file, .nth = 1, .error = EACCES}},
         .kind = Kind::call_failed,
         .error = EACCES,
         .sentence = "Permission denied (qel.ini belongs to uid 4242)",
         .left = old_settings,
         .owner = 4242},
        {.name = "the open is not permitted, the file the run's own",
         .before = old_settings,
         .plan = {{.call = Call::open_file, .nth = 1, .error = EPERM}},
         .kind = Kind::call_failed,
         .error = EPERM,
         .sentence = "Operation not permitted",
         .left = old_settings},
        {.name = "the open is not permitted (EPERM), the file another account's",
         .before = old_settings,
         .plan = {{.call = Call::open_file, .nth = 1, .error = EPERM}},
         .kind = Kind::call_failed,
         .error = EPERM,
         .sentence = "Operation not permitted (qel.ini belongs to uid 4242)",
         .left = old_settings,
         .owner = 4242},
        {.name = "the open fails otherwise, the file another account's: no owner is named",
         .before = old_settings,
         .plan = {{.call = Call::open_file, .nth = 1, .error = EIO}},
         .kind = Kind::call_failed,
         .error = EIO,
         .sentence = "Input/output error",
         .left = old_settings,
         .owner = 4242},
        {.name = "the open is not permitted, and the file cannot be looked at for its owner",
         .before = old_settings,
         .plan = {{.call = Call::open_file, .nth = 1, .error = EACCES}, {.call = Call::status_at, .error = EIO}},
         .kind = Kind::call_failed,
         .error = EACCES,
         .sentence = "Permission denied",
         .left = old_settings,
         .owner = 4242},
        {.name = "the file cannot be created",
         .before = nullptr,
         .plan = {{.call = Call::create, .nth = 1, .error = EACCES}},
         .kind = Kind::call_failed,
         .error = EACCES,
         .sentence = "Permission denied",
         .left = nullptr},
        {.name = "the file opened cannot be looked at",
         .before = old_settings,
         .plan = {{.call = Call::status, .nth = 1, .of = Call::open_file, .error = EIO}},
         .kind = Kind::call_failed,
         .error = EIO,
         .sentence = "Input/output error",
         .left = old_settings},
        {.name = "the file cannot be looked at again once locked",
         .before = old_settings,
         .plan = {{.call = Call::status, .nth = 2, .of = Call::open_file, .error = EIO}},
         .kind = Kind::call_failed,
         .error = EIO,
         .sentence = "Input/output error",
         .left = old_settings},
        {.name = "the created file cannot be looked at",
         .before = nullptr,
         .plan = {{.call = Call::status, .nth = 2, .of = Call::create, .error = EIO}},
         .kind = Kind::call_failed,
         .error = EIO,
         .sentence = "Input/output error",
         .left = nullptr},
        {.name = "the file's flags cannot be read",
         .before = old_settings,
         .plan = {{.call = Call::get_flags, .nth = 1, .error = EIO}},
         .kind = Kind::call_failed,
         .error = EIO,
         .sentence = "Input/output error",
         .left = old_settings},
        {.name = "the file cannot be made to wait for its writes",
         .before = old_settings,
         .plan = {{.call = Call::set_flags, .nth = 1, .error = EIO}},
         .kind = Kind::call_failed,
         .error = EIO,
         .sentence = "Input/output error",
         .left = old_settings},
        {.name = "the created file is a socket by the look",
         .before = nullptr,
         .plan = {{.call = Call::status, .nth = 2, .of = Call::create, .kind = S_IFSOCK}},
         .kind = Kind::socket,
         .error = 0,
         .sentence = "it is a socket",
         .left = nullptr},
        {.name = "the created file is a directory by the look",
         .before = nullptr,
         .plan = {{.call = Call::status, .nth = 2, .of = Call::create, .kind = S_IFDIR}},
         .kind = Kind::is_directory,
         .error = 0,
         .sentence = "Is a directory",
         .left = nullptr},
        {.name = "a lease: the file waited for is opened",
         .before = old_settings,
         .plan = {{.call = Call::open_file, .nth = 1, .error = EWOULDBLOCK}},
         .kind = Kind::none,
         .error = 0,
         .sentence = "",
         .left = old_settings},
        {.name = "a lease at every look: it is waited for once",
         .before = old_settings,
         .plan = {{.call = Call::open_file, .nth = 0, .error = EWOULDBLOCK}},
         .kind = Kind::none,
         .error = 0,
         .sentence = "",
         .left = old_settings},
        {.name = "a lease, and the name is gone when looked at: the open starts again",
         .before = old_settings,
         .plan = {{.call = Call::open_file, .nth = 1, .error = EWOULDBLOCK},
                  {.call = Call::look_at, .nth = 2, .error = ENOENT}},
         .kind = Kind::none,
         .error = 0,
         .sentence = "",
         .left = old_settings},
        {.name = "a lease, and no regular file is there when looked at: the open starts again",
         .before = old_settings,
         .plan = {{.call = Call::open_file, .nth = 1, .error = EWOULDBLOCK},
                  {.call = Call::status, .nth = 2, .of = Call::look_at, .kind = S_IFIFO}},
         .kind = Kind::none,
         .error = 0,
         .sentence = "",
         .left = old_settings},
        {.name = "a lease, without /proc: the file is opened by its name",
         .before = old_settings,
         .plan = {{.call = Call::open_file, .nth = 1, .error = EWOULDBLOCK},
                  {.call = Call::open_looked_at, .nth = 1, .error = ENOENT}},
         .kind = Kind::none,
         .error = 0,
         .sentence = "",
         .left = old_settings},
        {.name = "a lease, and the open that waits for it fails",
         .before = old_settings,
         .plan = {{.call = Call::open_file, .nth = 1, .error = EWOULDBLOCK},
                  {.call = Call::open_looked_at, .nth = 1, .error = EIO}},
         .kind = Kind::call_failed,
         .error = EIO,
         .sentence = "Input/output error",
         .left = old_settings},
        {.name = "a lease, and the open that waits reaches another file: the open starts again",
         .before = old_settings,
         .plan = {{.call = Call::open_file, .nth = 1, .error = EWOULDBLOCK},
                  {.call = Call::open_looked_at, .nth = 1, .before = other_file_planted, .instead = "other.ini"}},
         .kind = Kind::none,
         .error = 0,
         .sentence = "",
         .left = old_settings},
        {.name = "a lease, and the system does not say how long the wait may last",
         .before = old_settings,
         .plan = {{.call = Call::open_file, .nth = 1, .error = EWOULDBLOCK},
                  {.call = Call::lease_break_time, .error = EIO}},
         .kind = Kind::none,
         .error = 0,
         .sentence = "",
         .left = old_settings},
        {.name = "a name planted between the open and the creation is opened",
         .before = old_settings,
         .plan = {{.call = Call::open_file, .nth = 1, .error = ENOENT}},
         .kind = Kind::none,
         .error = 0,
         .sentence = "",
         .left = old_settings},
        {.name = "a name missing at every open is created once",
         .before = nullptr,
         .plan = {{.call = Call::open_file, .nth = 0, .error = ENOENT}},
         .kind = Kind::none,
         .error = 0,
         .sentence = "",
         .left = ""},
        {.name = "a name that is there at every creation and gone at every open",
         .before = old_settings,
         .plan = {{.call = Call::open_file, .nth = 0, .error = ENOENT}},
         .kind = Kind::kept_changing,
         .error = 0,
         .sentence = "it kept changing while it was being opened",
         .left = old_settings},
        {.name = "a link swapped in before the open is followed",
         .before = old_settings,
         .plan = {{.call = Call::open_file, .nth = 1, .before = link_swapped_in}},
         .kind = Kind::none,
         .error = 0,
         .sentence = "",
         .left = "gamemode 2\n"},
        {.name = "a link swapped in before the open cannot be read",
         .before = old_settings,
         .plan = {{.call = Call::open_file, .nth = 1, .before = link_swapped_in},
                  {.call = Call::read_link, .error = EIO}},
         .kind = Kind::link_unreadable,
         .error = EIO,
         .sentence = "cannot read the symbolic link qel.ini: Input/output error",
         .left = "gamemode 2\n"},
        {.name = "a link to an absolute path, and / cannot be opened: the reason is the open's",
         .before = old_settings,
         .plan = {{.call = Call::open_file, .nth = 1, .before = absolute_link_swapped_in},
                  {.call = Call::open_root, .error = EMFILE}},
         .kind = Kind::root_unopenable,
         .error = EMFILE,
         .sentence = "cannot open /: the program may not open another file (Too many open files)",
         .left = "gamemode 2\n"},
        {.name = "the walk cannot open the current directory",
         .before = old_settings,
         .plan = {{.call = Call::open_current, .error = EACCES}},
         .kind = Kind::current_directory_unopenable,
         .error = EACCES,
         .sentence = "cannot open the current directory: Permission denied",
         .left = old_settings},
        {.name = "the walk cannot look at the current directory",
         .before = old_settings,
         .plan = {{.call = Call::status, .of = Call::open_current, .error = EIO}},
         .kind = Kind::call_failed,
         .error = EIO,
         .sentence = "Input/output error",
         .left = old_settings},
        {.name = "the walk cannot look at the last name: the open says what is there",
         .before = old_settings,
         .plan = {{.call = Call::look_at, .nth = 1, .error = EACCES}},
         .kind = Kind::none,
         .error = 0,
         .sentence = "",
         .left = old_settings},
        {.name = "the run mark cannot be set: the file is opened all the same",
         .before = old_settings,
         .plan = {{.call = Call::mark_run, .error = EIO}},
         .kind = Kind::none,
         .error = 0,
         .sentence = "",
         .left = old_settings},
        {.name = "the lock over the file is refused: another program holds a record lock on it",
         .before = old_settings,
         .plan = {{.call = Call::lock_file, .error = EAGAIN}},
         .kind = Kind::held_by_another_process,
         .error = 0,
         .sentence = "a lock is held on it by another process",
         .left = old_settings},
        {.name = "the lock over the file fails",
         .before = old_settings,
         .plan = {{.call = Call::lock_file, .error = EIO}},
         .kind = Kind::lock_failed,
         .error = EIO,
         .sentence = "cannot lock it: Input/output error",
         .left = old_settings},
        {.name = "no record locks on this file system: the flock alone holds the file",
         .before = old_settings,
         .plan = {{.call = Call::lock_file, .error = ENOLCK}},
         .kind = Kind::none,
         .error = 0,
         .sentence = "",
         .left = old_settings},
        {.name = "a held lock whose run mark cannot be looked for is another process's",
         .before = old_settings,
         .plan = {{.call = Call::lock, .error = EWOULDBLOCK}, {.call = Call::test_mark, .error = EIO}},
         .kind = Kind::held_by_another_process,
         .error = 0,
         .sentence = "a lock is held on it by another process",
         .left = old_settings},
        {.name = "an empty old file refused is kept",
         .before = "",
         .plan = {{.call = Call::lock, .error = EIO}},
         .kind = Kind::lock_failed,
         .error = EIO,
         .sentence = "cannot lock it: Input/output error",
         .left = ""},
        {.name = "a created file that another run wrote and left is kept",
         .before = nullptr,
         .plan = {{.call = Call::lock, .error = EWOULDBLOCK, .before = another_run_wrote}},
         .kind = Kind::held_by_another_process,
         .error = 0,
         .sentence = "a lock is held on it by another process",
         .left = "gamemode 1\n"},
        {.name = "a created file moved away: the empty file now at the name is kept",
         .before = nullptr,
         .plan = {{.call = Call::lock, .error = EIO, .before = name_taken}},
         .kind = Kind::lock_failed,
         .error = EIO,
         .sentence = "cannot lock it: Input/output error",
         .left = ""},
        {.name = "a created file refused while another open breaks the lease: removed, and the run goes on",
         .before = nullptr,
         .plan = {{.call = Call::set_flags, .nth = 1, .error = EIO},
                  {.call = Call::lease, .nth = 1, .after = lease_broken_by_another_open}},
         .kind = Kind::call_failed,
         .error = EIO,
         .sentence = "Input/output error",
         .left = nullptr},
        {.name = "a created file refused that no lease proves open nowhere else is kept",
         .before = nullptr,
         .plan = {{.call = Call::set_flags, .nth = 1, .error = EIO}, {.call = Call::lease, .nth = 1, .error = EAGAIN}},
         .kind = Kind::call_failed,
         .error = EIO,
         .sentence = "Input/output error",
         .left = ""},
        {.name = "a created file refused that cannot be looked at again is kept",
         .before = nullptr,
         .plan = {{.call = Call::set_flags, .nth = 1, .error = EIO}, {.call = Call::status_at, .error = EIO}},
         .kind = Kind::call_failed,
         .error = EIO,
         .sentence = "Input/output error",
         .left = ""},
    };
    int number = 0;
    for (const OpeningRow& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path here = directory() / ("row-" + std::to_string(++number));
        fs::create_directory(here);
        fs::current_path(here);
        if (row.before != nullptr) {
            testing::put("qel.ini", row.before);
            ASSERT_EQ(chown("qel.ini", row.owner, row.owner), 0);
        }
        testing::put("target.ini", "gamemode 2\n");
        std::vector<long> waits;
        const std::size_t descriptors = open_descriptors();
        {
            const FaultPlan plan(row.plan);
            const os::OpenedSettingsFile opened =
                os::open_settings_file("qel.ini", [&](long seconds) { waits.push_back(seconds); });
            EXPECT_TRUE(plan.every_fault_reached()) << "a fault of the row met no call";
            EXPECT_EQ(opened.problem.kind, row.kind);
            EXPECT_EQ(opened.problem.error, row.error);
            if (row.kind != Kind::none) {
                EXPECT_EQ(problem_text(opened.problem, "qel.ini"), row.sentence);
                EXPECT_FALSE(opened.file) << "a refused file is handed back open";
            } else {
                struct stat held {};
                struct stat named {};
                ASSERT_TRUE(opened.file);
                ASSERT_EQ(fstat(opened.file.get(), &held), 0);
                ASSERT_EQ(stat("qel.ini", &named), 0);
                EXPECT_EQ(held.st_ino, named.st_ino) << "the file held is not the one at the name";
            }
        }
        EXPECT_EQ(open_descriptors(), descriptors) << "a descriptor was left open";
        // The wait is announced once the file found held is a regular file.
        const auto in_plan = [&](auto is) { return std::any_of(row.plan.begin(), row.plan.end(), is); };
        const bool leased =
            in_plan([](const Fault& fault) { return fault.call == Call::open_file && fault.error == EWOULDBLOCK; }) &&
            !in_plan([](const Fault& fault) { return fault.call == Call::look_at || fault.kind != 0; });
        const bool told = !in_plan([](const Fault& fault) { return fault.call == Call::lease_break_time; });
        EXPECT_EQ(waits, leased ? std::vector<long>{told ? lease_break_time() : -1} : std::vector<long>{})
            << "the wait for a lease is announced once, with its longest time";
        struct stat left {};
        if (row.left == nullptr) {
            EXPECT_NE(lstat("qel.ini", &left), 0) << "the file the run created was left";
        } else {
            EXPECT_EQ(lstat("qel.ini", &left), 0) << "the file was removed";
            EXPECT_EQ(slurp("qel.ini"), row.left);
        }
        fs::current_path(directory());
    }
}

}  // namespace
}  // namespace qelini

namespace qelini {
namespace {

// The file the run creates gets descriptor 0 (standard input was closed) and
// no descriptor above the standard ones is left for it.
void created_on_input_with_no_descriptor_left() {
    close(0);
    const rlimit three{3, 3};
    if (setrlimit(RLIMIT_NOFILE, &three) != 0) {
        _exit(125);
    }
}
// Runs the opening in a child, as it lowers its descriptor limit; what the
// child found comes back as its exit status: 0 when all is as the row says.
int opening_in_a_child(const std::vector<Fault>& plan) {
    const pid_t child = fork();
    if (child == 0) {
        const FaultPlan planned(plan);
        const os::OpenedSettingsFile opened = os::open_settings_file("qel.ini");
        if (opened.problem.kind != Kind::call_failed || opened.problem.error != EMFILE || opened.file) {
            _exit(1);
        }
        _exit(problem_text(opened.problem, "qel.ini") == "the program may not open another file (Too many open files)"
                  ? 0
                  : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Another program moves the created file away and puts a link of its own at
// the name.
void link_planted_at_the_name() {
    if (rename("qel.ini", "moved.ini") != 0 || symlink("target.ini", "qel.ini") != 0) {
        _exit(124);
    }
}

TEST_F(SettingsFileCreation, ACreatedFileWithNoDescriptorLeftIsRemoved) {
    EXPECT_EQ(
        opening_in_a_child({{.call = Call::create, .nth = 1, .before = created_on_input_with_no_descriptor_left}}), 0)
        << "1: not refused for the descriptor limit, or handed back open; 2: another sentence";
    struct stat left {};
    EXPECT_NE(lstat("qel.ini", &left), 0) << "the file the run created was left";
}

TEST_F(SettingsFileCreation, ACreatedFileWithNoDescriptorLeftLeavesWhatIsAtTheNameByThen) {
    testing::put("target.ini", "gamemode 2\n");
    EXPECT_EQ(opening_in_a_child({{.call = Call::create,
                                   .nth = 1,
                                   .before = created_on_input_with_no_descriptor_left,
                                   .after = link_planted_at_the_name}}),
              0);
    struct stat left {};
    ASSERT_EQ(lstat("qel.ini", &left), 0) << "another program's link was removed";
    EXPECT_TRUE(S_ISLNK(left.st_mode));
}

// A descriptor that an open gave a standard stream's number is moved to
// the lowest one above them under the descriptor limit; with none left, -1
// and EMFILE. Each row in a child with descriptors 0, 1 and 2 alone open,
// the one moved on 0.
TEST_F(SettingsFileCreation, AStandardNumberIsMovedAboveTheStandardOnes) {
    const struct {
        rlim_t limit;
        int moved;                         // the descriptor it ends on, or -1
    } rows[] = {{8, 3}, {4, 3}, {3, -1}};  // 4: room for 3 alone
    for (const auto& row : rows) {
        SCOPED_TRACE(row.limit);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int d = 3; d < 1024; ++d) {
                close(d);
            }
            if (const int null = open("/dev/null", O_RDONLY); null != 0 && (dup2(null, 0) != 0 || close(null) != 0)) {
                _exit(125);
            }
            const rlimit limit{row.limit, row.limit};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
                _exit(125);
            }
            errno = 0;
            const int moved = os::above_standard(0);
            const int error = errno;
            const bool closed = fcntl(0, F_GETFD) == -1;
            _exit(moved != row.moved ? 1 : !closed ? 2 : moved < 0 && error != EMFILE ? 3 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another descriptor; 2: 0 left open; 3: another errno";
    }
}

// The file the run creates gets descriptor 0 (standard input was closed);
// it is moved above the standard ones.
void created_on_input() { close(0); }

// A run stopped once the opening is over says the line true by then: the
// opening's own line once it has created the file, its line for an
// unchanged directory once it has removed that file again, and the line set
// before it when it created nothing.
TEST_F(SettingsFileCreation, AStopAfterTheOpeningSaysWhatItDidToTheDirectory) {
    const struct {
        const char* name;
        const char* before;  // qel.ini's bytes before the run; nullptr: none
        std::vector<Fault> plan;
        const char* line;
        bool left;  // qel.ini is there afterwards
    } rows[] = {
        {"an old file opened", old_settings, {}, "qelini: before\n", true},
        {"a file created", nullptr, {}, "qelini: created\n", true},
        {"a file created on descriptor 0",
         nullptr,
         {{.call = Call::create, .nth = 1, .before = created_on_input}},
         "qelini: created\n",
         true},
        {"a file created on descriptor 0 with no descriptor left above it, and removed",
         nullptr,
         {{.call = Call::create, .nth = 1, .before = created_on_input_with_no_descriptor_left}},
         "qelini: unchanged\n",
         false},
        {"a file created, refused and removed",
         nullptr,
         {{.call = Call::lock, .nth = 1, .error = EIO}},
         "qelini: unchanged\n",
         false},
        {"a file created and refused that cannot be removed",
         nullptr,
         {{.call = Call::lock, .nth = 1, .error = EIO}, {.call = Call::unlink, .nth = 1, .error = EIO}},
         "qelini: created\n",
         true},
    };
    int number = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path here = directory() / ("stop-" + std::to_string(++number));
        fs::create_directory(here);
        fs::current_path(here);
        if (row.before != nullptr) {
            testing::put("qel.ini", row.before);
        }
        const pid_t run = fork();
        if (run == 0) {
            const int errors = open("stderr", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (errors < 0 || dup2(errors, 2) < 0) {
                _exit(126);
            }
            close(errors);
            std::signal(SIGTERM, SIG_DFL);
            os::prepare_signals();
            os::set_stop_line("qelini: before\n");
            {
                const FaultPlan plan(row.plan);
                const os::OpenedSettingsFile opened =
                    os::open_settings_file("qel.ini", nullptr, {"qelini: created\n", "qelini: unchanged\n"});
            }
            raise(SIGTERM);
            _exit(0);  // not reached: the handler ends the run by the signal
        }
        int status = 0;
        ASSERT_EQ(waitpid(run, &status, 0), run);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
        EXPECT_EQ(slurp("stderr"), row.line);
        EXPECT_EQ(fs::exists("qel.ini"), row.left);
        fs::current_path(directory());
    }
}

// The removal of a refused file ignores the lease-break signal while it
// holds its lease, lets the lease go, and then hands the signal back to the
// handler it had: an open by another process afterwards breaks no lease.
int lease_breaks = 0;
void lease_break_counted(int) { ++lease_breaks; }
void opened_by_another_process() {
    const pid_t other = fork();
    if (other == 0) {
        const int file = open("qel.ini", O_RDONLY | O_NONBLOCK);
        _exit(file >= 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(other, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the other process could not open the file";
    }
}

TEST_F(SettingsFileCreation, ARefusedFileRemovedLeavesTheLeaseBreakSignalAsItWas) {
    const struct {
        const char* name;
        std::vector<Fault> plan;
        bool left;
    } rows[] = {
        {"removed", {{.call = Call::lock, .nth = 1, .error = EIO}}, false},
        {"kept, as another run wrote it, and opened by another process as the handler comes back",
         {{.call = Call::lock, .nth = 1, .error = EIO, .before = another_run_wrote},
          {.call = Call::signal_action, .nth = 2, .after = opened_by_another_process}},
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove("qel.ini");
        struct sigaction counted {};
        struct sigaction previous {};
        counted.sa_handler = lease_break_counted;
        ASSERT_EQ(sigaction(SIGIO, &counted, &previous), 0);
        lease_breaks = 0;
        {
            const FaultPlan plan(row.plan);
            const os::OpenedSettingsFile opened = os::open_settings_file("qel.ini");
            EXPECT_TRUE(plan.every_fault_reached());
            EXPECT_EQ(opened.problem.kind, Kind::lock_failed);
        }
        EXPECT_EQ(lease_breaks, 0) << "a lease was still held once the handler was back";
        EXPECT_EQ(fs::exists("qel.ini"), row.left);
        raise(SIGIO);
        sigaction(SIGIO, &previous, nullptr);
        EXPECT_EQ(lease_breaks, 1) << "the handler was not handed back";
    }
}

// Descriptor 3 is no standard stream: a file open there too is written.
TEST_F(SettingsFileCreation, AFileAlsoOpenOnDescriptorThreeIsWritten) {
    plant_old_settings();
    const int saved = dup(3);
    const int also = open("qel.ini", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(also, 0);
    ASSERT_EQ(dup2(also, 3), 3);
    const SettingsDestination opened = create_settings_file();
    if (saved >= 0) {
        dup2(saved, 3);
        close(saved);
    } else {
        close(3);
    }
    close(also);
    EXPECT_EQ(opened.refusal, "");
    EXPECT_TRUE(opened.sink);
}

// Who holds the file, told by the locks on the run mark's byte: a run's mark
// is that byte alone, with the byte below it free; a lock that starts at
// the mark and goes on to the end of the file is another program's, as is
// one that reaches the mark from below; a lock beside the mark of another
// file description counts only below it. A record lock alone, on any byte
// of the file, refuses the run as another program's: on those the run's
// lock over the file takes, and on the three beyond it.
TEST_F(SettingsFileCreation, TheHolderIsToldByTheRunMarkAlone) {
    constexpr off_t mark = std::numeric_limits<off_t>::max() - 1;
    const struct {
        const char* name;
        off_t start;
        off_t length;  // 0: to the end of the file
        const char* refusal;
        off_t beside = 0;      // a byte another description locks besides; 0: none
        bool flocked = true;   // the holder holds the flock too
        short type = F_WRLCK;  // a run's locks are write locks, its flock exclusive
    } rows[] = {
        {"the mark's byte alone: a run", mark, 1, "another run is writing it at this moment"},
        {"a read lock on the mark's byte, with a shared flock: a reader, no run", mark, 1,
         "a lock is held on it by another process", 0, true, F_RDLCK},
        {"from the mark to the end", mark, 0, "a lock is held on it by another process"},
        {"from below the mark to the end", mark - 1, 0, "a lock is held on it by another process"},
        {"the mark's byte, and the byte below by another", mark, 1, "a lock is held on it by another process",
         mark - 1},
        {"the mark's byte, and the byte above by another", mark, 1, "another run is writing it at this moment",
         mark + 1},
        {"a record lock alone, on the last byte the run's lock over the file takes", mark - 2, 1,
         "a lock is held on it by another process", 0, false},
        // The bytes the run's own locks leave free are another program's too.
        {"a record lock alone, on the byte below the mark", mark - 1, 1, "a lock is held on it by another process", 0,
         false},
        {"a record lock alone, on the mark's byte", mark, 1, "a lock is held on it by another process", 0, false},
        {"a record lock alone, on the last byte of all", mark + 1, 1, "a lock is held on it by another process", 0,
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        plant_old_settings();
        const bool reader = row.type == F_RDLCK;
        const os::UniqueDescriptor holder(open("qel.ini", (reader ? O_RDONLY : O_RDWR) | O_CLOEXEC));
        ASSERT_TRUE(holder);
        struct flock held {};
        held.l_type = row.type;
        held.l_whence = SEEK_SET;
        held.l_start = row.start;
        held.l_len = row.length;
        if (row.flocked) {
            ASSERT_EQ(flock(holder.get(), (reader ? LOCK_SH : LOCK_EX) | LOCK_NB), 0);
        }
        // The lock beside is taken first, so that it is the first the system meets.
        const os::UniqueDescriptor other(open("qel.ini", O_RDWR | O_CLOEXEC));
        ASSERT_TRUE(other);
        if (row.beside != 0) {
            struct flock beside = held;
            beside.l_start = row.beside;
            beside.l_len = 1;
            ASSERT_EQ(fcntl(other.get(), F_OFD_SETLK, &beside), 0);
        }
        ASSERT_EQ(fcntl(holder.get(), F_OFD_SETLK, &held), 0);
        const SettingsDestination opened = create_settings_file();
        EXPECT_FALSE(opened.sink);
        EXPECT_EQ(opened.refusal, row.refusal);
        EXPECT_EQ(slurp("qel.ini"), old_settings);
    }
}

// However few bytes the old file holds, it is emptied before the new ones.
// The run's lock over the file outlives the copy's reading descriptor, which
// is closed (a classic record lock would go with any close of the file), and
// the run mark stands apart from it, on its byte alone.
TEST_F(SettingsFileCreation, TheLockOverTheFileOutlivesTheCopysRead) {
    plant_old_settings();
    const SettingsDestination opened = create_settings_file();
    ASSERT_TRUE(opened.sink) << opened.refusal;
    const os::UniqueDescriptor other(open("qel.ini", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(other);
    const auto lock_found = [&](off_t start) {
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = start;
        probe.l_len = 1;
        EXPECT_EQ(fcntl(other.get(), F_OFD_GETLK, &probe), 0);
        return probe;
    };
    EXPECT_NE(lock_found(0).l_type, F_UNLCK) << "the file's first byte is not locked";
    constexpr off_t mark = std::numeric_limits<off_t>::max() - 1;
    const struct flock found = lock_found(mark);
    EXPECT_NE(found.l_type, F_UNLCK);
    EXPECT_EQ(found.l_start, mark);
    EXPECT_EQ(found.l_len, 1);
    EXPECT_EQ(lock_found(mark - 1).l_type, F_UNLCK) << "the byte below the mark is locked";
    std::string reason;
    EXPECT_TRUE(opened.sink->close(reason)) << reason;
}

TEST_F(SettingsFileCreation, AnOldFileOfOneByteIsEmptied) {
    testing::put("qel.ini", "#");
    const SettingsDestination opened = create_settings_file();
    ASSERT_TRUE(opened.sink) << opened.refusal;
    std::string reason;
    EXPECT_TRUE(opened.sink->close(reason)) << reason;
    EXPECT_EQ(slurp("qel.ini"), "");
}

// Only a regular file is looked for again at the close: a device written
// through a link is written, whatever happened to the link meanwhile.
TEST_F(SettingsFileCreation, ADeviceIsNotLookedForAtTheClose) {
    ASSERT_EQ(symlink("/dev/null", "qel.ini"), 0);
    const SettingsDestination opened = create_settings_file();
    ASSERT_TRUE(opened.sink) << opened.refusal;
    ASSERT_EQ(unlink("qel.ini"), 0);
    std::string reason;
    EXPECT_TRUE(opened.sink->close(reason)) << reason;
}

}  // namespace
}  // namespace qelini

namespace qelini {
namespace {

// The opened file is emptied only once it is kept, however few bytes it
// holds; a failure to empty it is its errno, and the bytes stay.
TEST_F(SettingsFileCreation, TheOpenedFileIsEmptiedThroughItsCalls) {
    for (const char* before : {old_settings, "#"}) {
        for (const int error : {0, EIO}) {
            SCOPED_TRACE(std::string(before) + " " + std::to_string(error));
            testing::put("qel.ini", before);
            const FaultPlan plan({{.call = Call::truncate, .nth = 1, .error = error}});
            const os::OpenedSettingsFile opened = os::open_settings_file("qel.ini");
            ASSERT_TRUE(opened.file);
            EXPECT_EQ(slurp("qel.ini"), before) << "emptied before it was asked to be";
            EXPECT_EQ(os::empty_settings_file(opened), error);
            EXPECT_EQ(slurp("qel.ini"), error == 0 ? "" : before);
        }
    }
}

// The cut to the run's bytes makes a longer file that long; a file no longer
// than that is left as it is, never grown, and met by no cut that could
// fail; the check at the close cuts the same way.
TEST_F(SettingsFileCreation, ACutShortensALongerFileOnly) {
    const struct {
        const char* name;
        unsigned long long size;
        int error;   // of the cut, when one is made
        int result;  // the cut's: 0, or its errno
        const char* left;
    } rows[] = {
        {"a longer file is cut", 5, 0, 0, "gamem"},
        {"a longer file whose cut fails is left", 5, EIO, EIO, old_settings},
        {"a file of that size is left", 11, EIO, 0, old_settings},
        {"a shorter file is left, not grown", 100, EIO, 0, old_settings},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool at_the_close : {false, true}) {
            SCOPED_TRACE(at_the_close ? "at the close" : "cut");
            plant_old_settings();
            const os::UniqueDescriptor file(open("qel.ini", O_WRONLY | O_CLOEXEC));
            ASSERT_TRUE(file);
            os::SettingsName held;
            held.directory.descriptor = os::UniqueDescriptor(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
            held.name = "qel.ini";
            const FaultPlan plan({{.call = Call::truncate, .error = row.error}});
            if (at_the_close) {
                const os::FileProblem found = os::check_still_named(file.get(), held, row.size);
                EXPECT_EQ(found.kind, row.result != 0 ? Kind::not_cut : Kind::none);
                EXPECT_EQ(found.error, row.result);
            } else {
                EXPECT_EQ(os::cut_settings_file(file.get(), row.size), row.result);
            }
            EXPECT_EQ(slurp("qel.ini"), row.left);
        }
    }
}

void stop_now() { raise(SIGTERM); }

// A stop while a block is written, or before a failed one is cut back, may
// find the file ending inside a record: the stop line says so then, and
// says the file holds whole lines again once it has been cut back.
TEST_F(SettingsFileCreation, AStopWhileABlockIsWrittenSaysItsLastLineMayBeCut) {
    const std::string where = "there was no earlier qel.ini in " + directory().string() + "\n";
    const std::string whole = "qelini: stopped; qel.ini holds only the answers written before the stop; " + where;
    const std::string cut =
        "qelini: stopped; qel.ini holds only the answers written before the stop, and its last line may be cut; " +
        where;
    // Once the check at the close has found the name gone, a stop says so.
    const std::string gone = "qelini: stopped; qel.ini is no longer in " + directory().string() +
                             ": it was moved away; the answers are in the moved file; " + where;
    const struct {
        const char* name;
        std::vector<Fault> plan;
        bool stop_after_close;  // else the plan stops the run
        const std::string& said;
    } rows[] = {
        {"stopped at a short write", {{.call = Call::write, .nth = 1, .at_most = 5, .after = stop_now}}, false, cut},
        {"a failed write cut back, then stopped",
         {{.call = Call::write, .nth = 1, .at_most = 5}, {.call = Call::write, .nth = 2, .error = EFBIG}},
         true,
         whole},
        {"a failed write that could not be cut back, then stopped",
         {{.call = Call::write, .nth = 1, .at_most = 5},
          {.call = Call::write, .nth = 2, .error = EFBIG},
          {.call = Call::truncate, .error = EIO}},
         true,
         cut},
        {"written whole, then stopped", {}, true, whole},
        {"the name found gone at the close, stopped at the file's close",
         {{.call = Call::status_at, .error = ENOENT}, {.call = Call::close, .nth = 1, .before = stop_now}},
         false,
         gone},
        {"the name found gone at the close, then stopped", {{.call = Call::status_at, .error = ENOENT}}, true, gone},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove("qel.ini");
        const fs::path errors_file = directory().parent_path() / ("qelini-stop-errors-" + std::to_string(getpid()));
        const pid_t child = fork();
        if (child == 0) {
            const int errors = open(errors_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (errors < 0 || dup2(errors, 2) != 2) {
                _exit(126);
            }
            std::signal(SIGTERM, SIG_DFL);
            os::prepare_signals();
            // The file as a run makes it, with the lines it sets.
            const SettingsDestination destination = create_settings_file();
            if (!destination.sink) {
                _exit(125);
            }
            destination.sink->write_setting("gamemode", "1");
            destination.sink->write_setting("lagpeak", "1000");
            std::string reason;
            {
                const FaultPlan plan(row.plan);
                destination.sink->close(reason);
            }
            if (row.stop_after_close) {
                stop_now();
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "the child was not stopped";
        EXPECT_EQ(slurp(errors_file), row.said);
        fs::remove(errors_file);
    }
}

// The check at the close, through its calls: the file's status, the cut to
// the run's bytes, the name's status in the held directory, and for a link
// the walk again. A check that cannot be made is a note on a file closed.
TEST_F(SettingsFileCreation, TheCloseLooksForTheFileThroughItsCalls) {
    constexpr const char* appended = "xxxxxxxxxxxxxxxxxxxx";  // 20 bytes before the run's 11 are written
    const struct {
        const char* name;
        std::vector<Fault> plan;
        bool closed;
        const char* reason;  // "{dir}": the directory
        bool link = false;   // qel.ini a link to real.ini
        bool append = false;
        const char* left = "gamemode 0\n";
    } rows[] = {
        {.name = "nothing fails", .plan = {}, .closed = true, .reason = ""},
        {.name = "the file written cannot be looked at: nothing is checked",
         .plan = {{.call = Call::status, .nth = 1, .error = EIO}},
         .closed = true,
         .reason = ""},
        {.name = "the name is gone, the file not",
         .plan = {{.call = Call::status_at, .error = ENOENT}},
         .closed = false,
         .reason = "qel.ini in {dir} was written and closed, but qel.ini is no longer in {dir}: it was moved away; the "
                   "answers are in the moved file"},
        {.name = "the directory cannot be searched: a note",
         .plan = {{.call = Call::status_at, .error = EACCES}},
         .closed = true,
         .reason = "qel.ini in {dir} was written and closed, but whether qel.ini is still in {dir} could not be "
                   "checked: Permission denied"},
        {.name = "bytes another writer put after the records are cut off",
         .plan = {},
         .closed = true,
         .reason = "",
         .append = true},
        {.name = "the cut fails",
         .plan = {{.call = Call::truncate, .error = EIO}},
         .closed = false,
         .reason = "qel.ini in {dir} was written and closed, but it could not be cut to the 11 bytes of the answers, "
                   "and another program may have written after "
                   "them: Input/output error",
         .append = true,
         .left = "gamemode 0\nxxxxxxxxx"},
        {.name = "a link followed again", .plan = {}, .closed = true, .reason = "", .link = true},
        {.name = "a link that cannot be followed again for want of a descriptor: a note",
         .plan = {{.call = Call::open_directory, .error = EMFILE}},
         .closed = true,
         .reason = "qel.ini in {dir} was written and closed, but whether the symbolic link qel.ini still leads to it "
                   "could not be checked: cannot open the current directory: the program may not open another file "
                   "(Too many open files)",
         .link = true},
        {.name = "a link that cannot be looked at to follow it again: a note, not another file",
         .plan = {{.call = Call::look_at, .times = 0, .error = EMFILE}},
         .closed = true,
         .reason = "qel.ini in {dir} was written and closed, but whether the symbolic link qel.ini still leads to it "
                   "could not be checked: the program may not open another file (Too many open files)",
         .link = true},
        {.name = "a link followed again whose target cannot be looked at: a note",
         .plan = {{.call = Call::status_at, .nth = 2, .error = EIO}},
         .closed = true,
         .reason = "qel.ini in {dir} was written and closed, but whether the symbolic link qel.ini still leads to it "
                   "could not be checked: Input/output error",
         .link = true},
        {.name = "a link followed again whose target is gone",
         .plan = {{.call = Call::status_at, .nth = 2, .error = ENOENT}},
         .closed = false,
         .reason = "qel.ini in {dir} was written and closed, but qel.ini leads to no file now; the answers are in the "
                   "file it led to before",
         .link = true},
        {.name = "a link that is gone, its file not",
         .plan = {{.call = Call::status_at, .nth = 1, .error = ENOENT}},
         .closed = false,
         .reason = "qel.ini in {dir} was written and closed, but qel.ini is no longer in {dir}: the symbolic link was "
                   "moved or removed; the answers are in the "
                   "file it led to",
         .link = true},
    };
    const std::string shown = directory().string();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove("qel.ini");
        fs::remove("real.ini");
        if (row.link) {
            testing::put("real.ini", "");
            fs::create_symlink("real.ini", "qel.ini");
        }
        const SettingsDestination opened = create_settings_file();
        ASSERT_TRUE(opened.sink) << opened.refusal;
        opened.sink->write_setting("gamemode", "0");
        if (row.append) {
            std::ofstream("qel.ini", std::ios::app) << appended;
        }
        std::string reason;
        {
            const FaultPlan plan(row.plan);
            EXPECT_EQ(opened.sink->close(reason), row.closed);
            EXPECT_TRUE(plan.every_fault_reached()) << "a fault of the row met no call";
            if (!row.link) {
                EXPECT_EQ(plan.made(Call::open_current) + plan.made(Call::open_directory) + plan.made(Call::look_at), 0)
                    << "a plain name is looked at in the directory held";
            }
        }
        std::string expected = row.reason;
        for (std::size_t at; (at = expected.find("{dir}")) != std::string::npos;) {
            expected.replace(at, 5, shown);
        }
        EXPECT_EQ(reason, expected);
        EXPECT_EQ(slurp("qel.ini"), row.left);
    }
}

}  // namespace
}  // namespace qelini
