// The opening of the settings file with the lock put in by the test: a file
// system without locks is written unlocked, a held lock and a failing lock
// refuse, and the file is looked at again once locked. Further down, the
// opening's own system calls put in on a plan (opening_calls_posix.hpp).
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
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file_bytes.hpp"
#include "settings/problem_text.hpp"
#include "settings/settings_file.hpp"
#include "system/opening_calls_posix.hpp"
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

// The opening's own system calls put in by the test: each row makes one of
// them fail, or report another kind of file, or lets the file change between
// two of them, and states what the admin gets (the reason, or the file
// opened), what is left at the name, and that no descriptor is left open.

using Kind = os::FileProblem::Kind;

// Which of the opening's calls a fault is put in.
enum class Call {
    open_directory,  // the directory the name starts from, held open
    open_file,       // the file opened for writing without waiting
    look_at,         // the file looked at before a lease is waited for
    open_looked_at,  // that very file opened, waiting for the lease
    open_by_name,    // the same by its name, without /proc
    create,
    status,  // fstat of the file (not of the standard streams)
    get_flags,
    set_flags,
    lease,  // the write lease taken to remove a created file
    truncate,
};

struct Fault {
    Call call;
    int nth;                        // the nth such call, from 1; 0: every one
    int error = 0;                  // fails with this errno; 0: made
    mode_t type = 0;                // status: reports this kind of file
    void (*before)() = nullptr;     // done just before the call
    void (*after)() = nullptr;      // done just after it
    const char* instead = nullptr;  // an open reaches this file instead
};

std::vector<Fault> faults;
std::map<Call, int> calls_made;

const Fault* fault_in(Call call) {
    const int nth = ++calls_made[call];
    for (const Fault& fault : faults) {
        if (fault.call == call && (fault.nth == 0 || fault.nth == nth)) {
            return &fault;
        }
    }
    return nullptr;
}

Call open_call(const char* name, int flags) {
    if ((flags & O_CREAT) != 0) {
        return Call::create;
    }
    if ((flags & O_DIRECTORY) != 0) {
        return Call::open_directory;
    }
    if ((flags & O_PATH) != 0) {
        return Call::look_at;
    }
    if (std::strncmp(name, "/proc/self/fd/", 14) == 0) {
        return Call::open_looked_at;
    }
    return (flags & O_NONBLOCK) != 0 ? Call::open_file : Call::open_by_name;
}

int planned_open(int directory, const char* name, int flags, mode_t mode) {
    const Fault* fault = fault_in(open_call(name, flags));
    if (fault != nullptr && fault->before != nullptr) {
        fault->before();
    }
    if (fault != nullptr && fault->error != 0) {
        errno = fault->error;
        return -1;
    }
    if (fault != nullptr && fault->instead != nullptr) {
        return openat(AT_FDCWD, fault->instead, flags & ~O_NONBLOCK, mode);
    }
    const int opened = openat(directory, name, flags, mode);
    if (fault != nullptr && fault->after != nullptr) {
        fault->after();
    }
    return opened;
}

int planned_status(int descriptor, struct stat* status) {
    const int result = fstat(descriptor, status);
    const Fault* fault = descriptor > 2 ? fault_in(Call::status) : nullptr;
    if (fault != nullptr && fault->error != 0) {
        errno = fault->error;
        return -1;
    }
    if (fault != nullptr && fault->type != 0) {
        status->st_mode = (status->st_mode & ~S_IFMT) | fault->type;
    }
    return result;
}

int planned_control(int descriptor, int command, int argument) {
    const Fault* fault = nullptr;
    if (command == F_GETFL) {
        fault = fault_in(Call::get_flags);
    } else if (command == F_SETFL) {
        fault = fault_in(Call::set_flags);
    } else if (command == F_SETLEASE && argument == F_WRLCK) {
        fault = fault_in(Call::lease);
    }
    if (fault != nullptr && fault->error != 0) {
        errno = fault->error;
        return -1;
    }
    const int result = fcntl(descriptor, command, argument);
    if (fault != nullptr && fault->after != nullptr) {
        fault->after();
    }
    return result;
}

int planned_truncate(int descriptor, off_t length) {
    if (const Fault* fault = fault_in(Call::truncate); fault != nullptr && fault->error != 0) {
        errno = fault->error;
        return -1;
    }
    return ftruncate(descriptor, length);
}

const os::OpeningCalls planned_calls{planned_open,     planned_status, planned_control,
                                     planned_truncate, unlinkat,       sigaction};

// Locks of the rows: each fails, after what another program does meanwhile.
int lock_fails(int) {
    errno = EIO;
    return -1;
}
// Another run writes the file this run created, lets go of it and leaves.
int lock_after_another_run_wrote(int) {
    std::ofstream("qel.ini") << "gamemode 1\n";
    errno = EWOULDBLOCK;
    return -1;
}
// Another program moves the created file away and puts an empty one of its
// own at the name.
int lock_after_the_name_was_taken(int) {
    if (rename("qel.ini", "moved.ini") != 0) {
        ADD_FAILURE() << "cannot move the file: " << std::strerror(errno);
    }
    std::ofstream("qel.ini").flush();
    errno = EIO;
    return -1;
}

void link_swapped_in() {
    if (unlink("qel.ini") != 0 || symlink("target.ini", "qel.ini") != 0) {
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
    os::LockCall lock = os::lock_exclusively;
    uid_t owner = 0;  // the old file's owner, when not root
};

TEST_F(SettingsFileCreation, EveryCallOfTheOpening) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root: some old files are another account's";
    }
    const std::vector<OpeningRow> rows = {
        {"the directory cannot be held open",
         old_settings,
         {{Call::open_directory, 1, EMFILE}},
         Kind::call_failed,
         EMFILE,
         "the program may not open another file (Too many open files)",
         old_settings},
        {"the open is not permitted, the file another account's",
         old_settings,
         {{Call::open_file, 1, EACCES}},
         Kind::call_failed,
         EACCES,
         "Permission denied (qel.ini belongs to uid 4242)",
         old_settings,
         os::lock_exclusively,
         4242},
        {"the open is not permitted, the file the run's own",
         old_settings,
         {{Call::open_file, 1, EPERM}},
         Kind::call_failed,
         EPERM,
         "Operation not permitted",
         old_settings},
        {"the open is not permitted (EPERM), the file another account's",
         old_settings,
         {{Call::open_file, 1, EPERM}},
         Kind::call_failed,
         EPERM,
         "Operation not permitted (qel.ini belongs to uid 4242)",
         old_settings,
         os::lock_exclusively,
         4242},
        {"the open fails otherwise, the file another account's: no owner is named",
         old_settings,
         {{Call::open_file, 1, EIO}},
         Kind::call_failed,
         EIO,
         "Input/output error",
         old_settings,
         os::lock_exclusively,
         4242},
        {"the file cannot be created",
         nullptr,
         {{Call::create, 1, EACCES}},
         Kind::call_failed,
         EACCES,
         "Permission denied",
         nullptr},
        {"the file opened cannot be looked at",
         old_settings,
         {{Call::status, 1, EIO}},
         Kind::call_failed,
         EIO,
         "Input/output error",
         old_settings},
        {"the created file cannot be looked at",
         nullptr,
         {{Call::status, 2, EIO}},
         Kind::call_failed,
         EIO,
         "Input/output error",
         nullptr},
        {"the file's flags cannot be read",
         old_settings,
         {{Call::get_flags, 1, EIO}},
         Kind::call_failed,
         EIO,
         "Input/output error",
         old_settings},
        {"the file cannot be made to wait for its writes",
         old_settings,
         {{Call::set_flags, 1, EIO}},
         Kind::call_failed,
         EIO,
         "Input/output error",
         old_settings},
        {"the created file is a socket by the look",
         nullptr,
         {{Call::status, 2, 0, S_IFSOCK}},
         Kind::socket,
         0,
         "it is a socket",
         nullptr},
        {"the created file is a directory by the look",
         nullptr,
         {{Call::status, 2, 0, S_IFDIR}},
         Kind::is_directory,
         0,
         "Is a directory",
         nullptr},
        {"a lease: the file waited for is opened",
         old_settings,
         {{Call::open_file, 1, EWOULDBLOCK}},
         Kind::none,
         0,
         "",
         old_settings},
        {"a lease at every look: it is waited for once",
         old_settings,
         {{Call::open_file, 0, EWOULDBLOCK}},
         Kind::none,
         0,
         "",
         old_settings},
        {"a lease, and the name is gone when looked at: the open starts again",
         old_settings,
         {{Call::open_file, 1, EWOULDBLOCK}, {Call::look_at, 1, ENOENT}},
         Kind::none,
         0,
         "",
         old_settings},
        {"a lease, and no regular file is there when looked at: the open starts again",
         old_settings,
         {{Call::open_file, 1, EWOULDBLOCK}, {Call::status, 1, 0, S_IFIFO}},
         Kind::none,
         0,
         "",
         old_settings},
        {"a lease, without /proc: the file is opened by its name",
         old_settings,
         {{Call::open_file, 1, EWOULDBLOCK}, {Call::open_looked_at, 1, ENOENT}},
         Kind::none,
         0,
         "",
         old_settings},
        {"a lease, and the open that waits for it fails",
         old_settings,
         {{Call::open_file, 1, EWOULDBLOCK}, {Call::open_looked_at, 1, EIO}},
         Kind::call_failed,
         EIO,
         "Input/output error",
         old_settings},
        {"a lease, and the open that waits reaches another file: the open starts again",
         old_settings,
         {{Call::open_file, 1, EWOULDBLOCK}, {Call::open_looked_at, 1, 0, 0, other_file_planted, nullptr, "other.ini"}},
         Kind::none,
         0,
         "",
         old_settings},
        {"a name planted between the open and the creation is opened",
         old_settings,
         {{Call::open_file, 1, ENOENT}},
         Kind::none,
         0,
         "",
         old_settings},
        {"a name missing at every open is created once",
         nullptr,
         {{Call::open_file, 0, ENOENT}},
         Kind::none,
         0,
         "",
         ""},
        {"a name that is there at every creation and gone at every open",
         old_settings,
         {{Call::open_file, 0, ENOENT}},
         Kind::kept_changing,
         0,
         "it kept changing while it was being opened",
         old_settings},
        {"a link swapped in before the open is followed",
         old_settings,
         {{Call::open_file, 1, 0, 0, link_swapped_in}},
         Kind::none,
         0,
         "",
         "gamemode 2\n"},
        {"an empty old file refused is kept",
         "",
         {},
         Kind::lock_failed,
         EIO,
         "cannot lock it: Input/output error",
         "",
         lock_fails},
        {"a created file that another run wrote and left is kept",
         nullptr,
         {},
         Kind::held_by_another_process,
         0,
         "a lock is held on it by another process",
         "gamemode 1\n",
         lock_after_another_run_wrote},
        {"a created file moved away: the empty file now at the name is kept",
         nullptr,
         {},
         Kind::lock_failed,
         EIO,
         "cannot lock it: Input/output error",
         "",
         lock_after_the_name_was_taken},
        {"a created file refused while another open breaks the lease: removed, and the run goes on",
         nullptr,
         {{Call::set_flags, 1, EIO}, {Call::lease, 1, 0, 0, nullptr, lease_broken_by_another_open}},
         Kind::call_failed,
         EIO,
         "Input/output error",
         nullptr},
        {"a created file refused that no lease proves open nowhere else is kept",
         nullptr,
         {{Call::set_flags, 1, EIO}, {Call::lease, 1, EAGAIN}},
         Kind::call_failed,
         EIO,
         "Input/output error",
         ""},
    };
    int number = 0;
    for (const OpeningRow& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path here = directory_ / ("row-" + std::to_string(++number));
        fs::create_directory(here);
        fs::current_path(here);
        if (row.before != nullptr) {
            testing::put("qel.ini", row.before);
            ASSERT_EQ(chown("qel.ini", row.owner, row.owner), 0);
        }
        testing::put("target.ini", "gamemode 2\n");
        faults = row.plan;
        calls_made.clear();
        std::vector<long> waits;
        const std::size_t descriptors = open_descriptors();
        {
            const os::OpenedSettingsFile opened = os::open_settings_file(
                "qel.ini", planned_calls, row.lock, [&](long seconds) { waits.push_back(seconds); });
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
            !in_plan([](const Fault& fault) { return fault.call == Call::look_at || fault.type != 0; });
        EXPECT_EQ(waits, leased ? std::vector<long>{lease_break_time()} : std::vector<long>{})
            << "the wait for a lease is announced once, with its longest time";
        struct stat left {};
        if (row.left == nullptr) {
            EXPECT_NE(lstat("qel.ini", &left), 0) << "the file the run created was left";
        } else {
            EXPECT_EQ(lstat("qel.ini", &left), 0) << "the file was removed";
            EXPECT_EQ(slurp("qel.ini"), row.left);
        }
        fs::current_path(directory_);
    }
    faults.clear();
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
        faults = plan;
        calls_made.clear();
        const os::OpenedSettingsFile opened = os::open_settings_file("qel.ini", planned_calls);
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
    EXPECT_EQ(opening_in_a_child({{Call::create, 1, 0, 0, created_on_input_with_no_descriptor_left}}), 0)
        << "1: not refused for the descriptor limit, or handed back open; 2: another sentence";
    struct stat left {};
    EXPECT_NE(lstat("qel.ini", &left), 0) << "the file the run created was left";
}

TEST_F(SettingsFileCreation, ACreatedFileWithNoDescriptorLeftLeavesWhatIsAtTheNameByThen) {
    testing::put("target.ini", "gamemode 2\n");
    EXPECT_EQ(opening_in_a_child(
                  {{Call::create, 1, 0, 0, created_on_input_with_no_descriptor_left, link_planted_at_the_name}}),
              0);
    struct stat left {};
    ASSERT_EQ(lstat("qel.ini", &left), 0) << "another program's link was removed";
    EXPECT_TRUE(S_ISLNK(left.st_mode));
}

// Descriptor 3 is no standard stream: a file open there too is written.
TEST_F(SettingsFileCreation, AFileAlsoOpenOnDescriptorThreeIsWritten) {
    plant_old_settings();
    const int saved = dup(3);
    const int also = open("qel.ini", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(also, 0);
    ASSERT_EQ(dup2(also, 3), 3);
    const SettingsDestination opened = create_named_settings_file("qel.ini", os::lock_exclusively);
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

// However few bytes the old file holds, it is emptied before the new ones.
TEST_F(SettingsFileCreation, AnOldFileOfOneByteIsEmptied) {
    testing::put("qel.ini", "#");
    const SettingsDestination opened = create_named_settings_file("qel.ini", os::lock_exclusively);
    ASSERT_TRUE(opened.sink) << opened.refusal;
    std::string reason;
    EXPECT_TRUE(opened.sink->close(reason)) << reason;
    EXPECT_EQ(slurp("qel.ini"), "");
}

// Only a regular file is looked for again at the close: a device written
// through a link is written, whatever happened to the link meanwhile.
TEST_F(SettingsFileCreation, ADeviceIsNotLookedForAtTheClose) {
    ASSERT_EQ(symlink("/dev/null", "qel.ini"), 0);
    const SettingsDestination opened = create_named_settings_file("qel.ini", os::lock_exclusively);
    ASSERT_TRUE(opened.sink) << opened.refusal;
    ASSERT_EQ(unlink("qel.ini"), 0);
    std::string reason;
    EXPECT_TRUE(opened.sink->close(reason)) << reason;
}

}  // namespace
}  // namespace qelini

namespace qelini {
namespace {

// The opened file is emptied only once it is kept; a failure to empty it is
// its errno, and the bytes stay.
TEST_F(SettingsFileCreation, TheOpenedFileIsEmptiedThroughItsCalls) {
    for (const int error : {0, EIO}) {
        SCOPED_TRACE(error);
        plant_old_settings();
        faults = {{Call::truncate, 1, error}};
        calls_made.clear();
        const os::OpenedSettingsFile opened = os::open_settings_file("qel.ini", planned_calls);
        ASSERT_TRUE(opened.file);
        EXPECT_EQ(slurp("qel.ini"), old_settings) << "emptied before it was asked to be";
        EXPECT_EQ(os::empty_settings_file(opened), error);
        EXPECT_EQ(slurp("qel.ini"), error == 0 ? "" : old_settings);
    }
    faults.clear();
}

}  // namespace
}  // namespace qelini
