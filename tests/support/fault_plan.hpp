#pragma once

// One plan of faults in the program's system calls, for every test and fuzz
// target that puts them in: which call, which time, what error or what other
// file kind, what to do before or instead. A plan installs its own table of
// calls for as long as it lives; every call it does not fault is the real
// one. Opens are told apart here, once, by what they open.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "system/system_calls.hpp"

namespace qelini::testing {

// The program's calls, opens by what they open.
enum class Call {
    any,
    open_current,      // the walk's start: the current directory
    open_root,         // the walk's start again at /, for a link's absolute target
    look_at,           // a name looked at without opening it: the walk's steps and
                       // last name, and the file looked at before a lease is waited for
    open_directory,    // the directory the settings file's name starts from, held open
    open_file,         // the settings file opened for writing without waiting
    open_looked_at,    // the file looked at, opened through /proc, waiting for a lease
    open_by_name,      // the same by its name, without /proc
    create,            // a new file of that name
    create_unnamed,    // a new file without a name
    open_for_reading,  // a file opened to read it
    open_to_sync,      // a directory opened for reading, to sync it
    status,            // fstat
    status_at,         // fstatat of a name
    get_flags,
    set_flags,
    duplicate,  // a descriptor moved above the standard ones
    lease,      // the write lease taken to remove a created file
    unlease,
    control,      // any other fcntl
    lock_file,    // the run's open file description lock over the file
    mark_run,     // the run mark set
    test_mark,    // the run mark looked for
    test_beyond,  // the bytes from below the mark to the end looked at for another's lock
    lock,         // flock
    truncate,
    unlink,
    link,
    rename,
    read_link,
    list,  // getdents64: the names in a directory
    read,
    pread,
    seek,
    write,
    close,
    sync,
    chown,
    chmod,
    signal_action,
    poll,
    current_directory,
    effective_user,
    process_id,
    lease_break_time,
    file_system_status,  // fstatfs
};

inline constexpr std::size_t no_byte = static_cast<std::size_t>(-1);
inline constexpr int errno_untouched = -1;  // fails with -1 and errno as it was

struct Fault {
    Call call = Call::any;
    // Which time: from the nth call it selects (from 1; 0: every one), this
    // many calls (0: all the rest), every this-many-th of them. The calls are
    // counted among those of its kind that `of` and `only_if` select.
    int nth = 0;
    int times = 1;
    int every = 1;
    // Reads and writes: from the call that would move this byte on, counted
    // over the bytes the calls of its kind moved (a pread: its offset); the
    // call that would move past it moves only up to it.
    std::size_t at_byte = no_byte;
    Call of = Call::any;                        // only for a descriptor that this kind of open made
    bool (*only_if)(int descriptor) = nullptr;  // only when this says so of the descriptor
    int error = 0;                              // fails with this errno; 0: the call is made
    std::size_t at_most = no_byte;              // reads, writes, link reads: at most this many bytes (0: none)
    mode_t kind = 0;                            // a status: reports this kind of file
    void (*before)() = nullptr;                 // done just before the call
    void (*after)() = nullptr;                  // done just after it
    const char* instead = nullptr;              // an open reaches this file instead
};

class FaultPlan;

namespace plan_detail {

inline FaultPlan* active = nullptr;

// What the plan makes of one call.
struct Decision {
    int error = 0;
    std::size_t at_most = no_byte;
    mode_t kind = 0;
    const char* instead = nullptr;
    std::vector<void (*)()> after;
};

}  // namespace plan_detail

class FaultPlan {
public:
    explicit FaultPlan(std::vector<Fault> faults = {})
        : faults_(std::move(faults)),
          selected_(faults_.size(), 0),
          reached_(faults_.size(), false),
          installed_(planned_table()) {
        previous_ = plan_detail::active;
        plan_detail::active = this;
    }
    ~FaultPlan() { plan_detail::active = previous_; }
    FaultPlan(const FaultPlan&) = delete;
    FaultPlan& operator=(const FaultPlan&) = delete;

    // The calls of a kind made so far, and of those the ones made after the
    // plan failed one of them (an interruption or a "not ready" is no
    // failure).
    int made(Call call) const { return value(made_, call); }
    int made_after_a_failure(Call call) const { return value(after_failure_, call); }
    // The calls of a kind that the plan failed, interruptions included.
    int faulted(Call call) const { return value(faulted_, call); }
    // Whether every fault of the plan has met a call it applies to: a row
    // whose fault never came tests nothing.
    bool every_fault_reached() const { return faults_reached() == static_cast<int>(reached_.size()); }
    int faults_reached() const { return static_cast<int>(std::count(reached_.begin(), reached_.end(), true)); }

    // Tells what the opens made which descriptor: for rows that ask `of`.
    static Call open_kind(int directory, const char* name, int flags) {
#if defined(O_TMPFILE)
        if ((flags & O_TMPFILE) == O_TMPFILE) {
            return Call::create_unnamed;
        }
#endif
        if ((flags & O_CREAT) != 0) {
            return Call::create;
        }
        if ((flags & O_PATH) != 0) {
            if ((flags & O_DIRECTORY) == 0) {
                return Call::look_at;
            }
            if (directory != AT_FDCWD) {
                return Call::open_directory;
            }
            return std::strcmp(name, "/") == 0 ? Call::open_root : Call::open_current;
        }
        if ((flags & O_DIRECTORY) != 0) {
            return Call::open_to_sync;
        }
        const bool through_proc = std::strncmp(name, "/proc/self/fd/", 14) == 0;
        // The file held for writing, opened again to read it, never waits.
        if (through_proc && (flags & O_ACCMODE) == O_RDONLY && (flags & O_NONBLOCK) != 0) {
            return Call::open_for_reading;
        }
        if (through_proc) {
            return Call::open_looked_at;
        }
        if ((flags & O_ACCMODE) == O_RDONLY) {
            return Call::open_for_reading;
        }
        return (flags & O_NONBLOCK) != 0 ? Call::open_file : Call::open_by_name;
    }

    // The table's entries reach the plan in force through this.
    static FaultPlan& active() { return *plan_detail::active; }

    plan_detail::Decision decide(Call call, int descriptor, std::size_t size = 0, std::size_t offset = no_byte) {
        ++made_[call];
        if (failed_.count(call) != 0) {
            ++after_failure_[call];
        }
        const std::size_t position = offset != no_byte ? offset : moved_[call];
        plan_detail::Decision decision;
        for (std::size_t i = 0; i < faults_.size(); ++i) {
            const Fault& fault = faults_[i];
            if (fault.call != call || (fault.of != Call::any && kind_of(descriptor) != fault.of) ||
                (fault.only_if != nullptr && !fault.only_if(descriptor)) || !at_time(fault, ++selected_[i])) {
                continue;
            }
            if (fault.at_byte != no_byte && position < fault.at_byte) {
                if (position + size > fault.at_byte) {
                    decision.at_most = std::min(decision.at_most, fault.at_byte - position);
                    reached_[i] = true;
                }
                continue;
            }
            reached_[i] = true;
            if (fault.before != nullptr) {
                fault.before();
            }
            if (fault.after != nullptr) {
                decision.after.push_back(fault.after);
            }
            decision.error = decision.error != 0 ? decision.error : fault.error;
            decision.at_most = std::min(decision.at_most, fault.at_most);
            decision.kind = decision.kind != 0 ? decision.kind : fault.kind;
            decision.instead = decision.instead != nullptr ? decision.instead : fault.instead;
        }
        if (decision.error != 0) {
            ++faulted_[call];
        }
        if ((decision.error != 0 && decision.error != EINTR && decision.error != EAGAIN) || decision.at_most == 0) {
            failed_[call] = true;
        }
        return decision;
    }

    void moved(Call call, long bytes) {
        if (bytes > 0) {
            moved_[call] += static_cast<std::size_t>(bytes);
        }
    }
    void opened(int descriptor, Call kind) {
        if (descriptor >= 0) {
            descriptors_[descriptor] = kind;
        }
    }
    void closed(int descriptor) { descriptors_.erase(descriptor); }
    Call kind_of(int descriptor) const {
        const auto found = descriptors_.find(descriptor);
        return found == descriptors_.end() ? Call::any : found->second;
    }

private:
    static bool at_time(const Fault& fault, int n) {
        if (fault.nth == 0) {
            return true;
        }
        if (n < fault.nth || (n - fault.nth) % fault.every != 0) {
            return false;
        }
        return fault.times == 0 || (n - fault.nth) / fault.every < fault.times;
    }
    static int value(const std::map<Call, int>& counts, Call call) {
        const auto found = counts.find(call);
        return found == counts.end() ? 0 : found->second;
    }
    static const os::SystemCalls& planned_table();

    std::vector<Fault> faults_;
    std::vector<int> selected_;  // the calls each fault has selected so far
    std::vector<bool> reached_;  // whether each fault has applied to a call
    std::map<Call, int> made_;
    std::map<Call, int> after_failure_;
    std::map<Call, int> faulted_;
    std::map<Call, bool> failed_;
    std::map<Call, std::size_t> moved_;
    std::map<int, Call> descriptors_;
    FaultPlan* previous_ = nullptr;
    os::InstalledSystemCalls installed_;
};

namespace plan_detail {

// Fails the call as decided: -1, with errno set unless left untouched.
template <typename Result = int>
Result failure(const Decision& decision) {
    if (decision.error != errno_untouched) {
        errno = decision.error;
    }
    return static_cast<Result>(-1);
}

inline void run_after(const Decision& decision) {
    const int saved = errno;
    for (void (*after)() : decision.after) {
        after();
    }
    errno = saved;
}

inline int openat(int directory, const char* name, int flags, mode_t mode) {
    const Call kind = FaultPlan::open_kind(directory, name, flags);
    const Decision decision = FaultPlan::active().decide(kind, -1);
    if (decision.error != 0) {
        return failure(decision);
    }
    const int opened = decision.instead != nullptr ? ::openat(AT_FDCWD, decision.instead, flags & ~O_NONBLOCK, mode)
                                                   : ::openat(directory, name, flags, mode);
    FaultPlan::active().opened(opened, kind);
    run_after(decision);
    return opened;
}

inline int fstat(int descriptor, struct stat* status) {
    const Decision decision = FaultPlan::active().decide(Call::status, descriptor);
    if (decision.error != 0) {
        return failure(decision);
    }
    const int result = ::fstat(descriptor, status);
    if (result == 0 && decision.kind != 0) {
        status->st_mode = (status->st_mode & ~S_IFMT) | decision.kind;
    }
    run_after(decision);
    return result;
}

inline int fstatat(int directory, const char* name, struct stat* status, int flags) {
    const Decision decision = FaultPlan::active().decide(Call::status_at, directory);
    if (decision.error != 0) {
        return failure(decision);
    }
    const int result = ::fstatat(directory, name, status, flags);
    if (result == 0 && decision.kind != 0) {
        status->st_mode = (status->st_mode & ~S_IFMT) | decision.kind;
    }
    run_after(decision);
    return result;
}

inline Call control_kind(int command, int argument) {
    switch (command) {
        case F_GETFL: return Call::get_flags;
        case F_SETFL: return Call::set_flags;
        case F_DUPFD_CLOEXEC: return Call::duplicate;
        case F_SETLEASE: return argument == F_UNLCK ? Call::unlease : Call::lease;
        default: return Call::control;
    }
}

inline int fcntl(int descriptor, int command, int argument) {
    const Call kind = control_kind(command, argument);
    const Decision decision = FaultPlan::active().decide(kind, descriptor);
    if (decision.error != 0) {
        return failure(decision);
    }
    const int result = ::fcntl(descriptor, command, argument);
    if (kind == Call::duplicate) {
        FaultPlan::active().opened(result, FaultPlan::active().kind_of(descriptor));
    }
    run_after(decision);
    return result;
}

inline int fcntl_lock(int descriptor, int command, struct flock* lock) {
#if defined(F_OFD_SETLK)
    const Call kind = command != F_OFD_SETLK ? (lock->l_len == 0 ? Call::test_beyond : Call::test_mark)
                      : lock->l_start == 0   ? Call::lock_file
                                             : Call::mark_run;
#else
    const Call kind = Call::test_mark;
#endif
    const Decision decision = FaultPlan::active().decide(kind, descriptor);
    if (decision.error != 0) {
        return failure(decision);
    }
    const int result = ::fcntl(descriptor, command, lock);
    run_after(decision);
    return result;
}

// A call made as it is unless the plan fails it.
template <Call kind, typename Real, typename... Arguments>
auto made_unless_failed(int descriptor, Real real, Arguments... arguments) {
    using Result = decltype(real(arguments...));
    const Decision decision = FaultPlan::active().decide(kind, descriptor);
    if (decision.error != 0) {
        return failure<Result>(decision);
    }
    const Result result = real(arguments...);
    run_after(decision);
    return result;
}

// A read or write of up to `size` bytes, cut short or failed as decided;
// `move(size)` makes the real call. A read at an offset counts by its offset.
template <typename Move>
long transfer(Call kind, int descriptor, std::size_t size, std::size_t offset, Move move) {
    const Decision decision = FaultPlan::active().decide(kind, descriptor, size, offset);
    if (decision.error != 0) {
        return failure<long>(decision);
    }
    if (decision.at_most == 0) {
        return 0;
    }
    const long n = move(std::min(size, decision.at_most));
    if (offset == no_byte) {
        FaultPlan::active().moved(kind, n);
    }
    run_after(decision);
    return n;
}

inline long read(int descriptor, char* bytes, std::size_t size) {
    return transfer(Call::read, descriptor, size, no_byte,
                    [&](std::size_t taken) { return os::real::read(descriptor, bytes, taken); });
}

inline long pread(int descriptor, char* bytes, std::size_t size, off_t offset) {
    return transfer(Call::pread, descriptor, size, static_cast<std::size_t>(offset),
                    [&](std::size_t taken) { return os::real::pread(descriptor, bytes, taken, offset); });
}

inline long write(int descriptor, const char* bytes, std::size_t size) {
    return transfer(Call::write, descriptor, size, no_byte,
                    [&](std::size_t taken) { return os::real::write(descriptor, bytes, taken); });
}

// A close that fails has closed the descriptor all the same, as on Linux.
inline int close(int descriptor) {
    const Decision decision = FaultPlan::active().decide(Call::close, descriptor);
    FaultPlan::active().closed(descriptor);
    const int result = ::close(descriptor);
    if (decision.error != 0) {
        return failure(decision);
    }
    run_after(decision);
    return result;
}

}  // namespace plan_detail

inline const os::SystemCalls& FaultPlan::planned_table() {
    using namespace plan_detail;
    static const os::SystemCalls table{
        .openat = plan_detail::openat,
        .fstat = plan_detail::fstat,
        .fstatat = plan_detail::fstatat,
        .fcntl = plan_detail::fcntl,
        .fcntl_lock = plan_detail::fcntl_lock,
        .flock = [](int d, int operation) { return made_unless_failed<Call::lock>(d, ::flock, d, operation); },
        .ftruncate = [](int d, off_t length) { return made_unless_failed<Call::truncate>(d, ::ftruncate, d, length); },
        .unlinkat = [](int at, const char* name,
                       int flags) { return made_unless_failed<Call::unlink>(at, ::unlinkat, at, name, flags); },
        .linkat =
            [](int from_at, const char* from, int to_at, const char* to, int flags) {
                return made_unless_failed<Call::link>(from_at, ::linkat, from_at, from, to_at, to, flags);
            },
        .renameat =
            [](int from_at, const char* from, int to_at, const char* to) {
                return made_unless_failed<Call::rename>(from_at, ::renameat, from_at, from, to_at, to);
            },
        .readlinkat =
            [](int at, const char* name, char* target, std::size_t size) {
                return transfer(Call::read_link, at, size, no_byte,
                                [&](std::size_t taken) { return os::real::readlinkat(at, name, target, taken); });
            },
        .read = plan_detail::read,
        .pread = plan_detail::pread,
        .lseek = [](int d, off_t offset,
                    int whence) { return made_unless_failed<Call::seek>(d, ::lseek, d, offset, whence); },
        .write = plan_detail::write,
        .close = plan_detail::close,
        .fsync = [](int d) { return made_unless_failed<Call::sync>(d, ::fsync, d); },
        .getdents64 =
            [](int d, char* records, std::size_t size) {
                return transfer(Call::list, d, size, no_byte,
                                [&](std::size_t taken) { return os::real::getdents64(d, records, taken); });
            },
        .fchown = [](int d, uid_t owner,
                     gid_t group) { return made_unless_failed<Call::chown>(d, ::fchown, d, owner, group); },
        .fchmod = [](int d, mode_t mode) { return made_unless_failed<Call::chmod>(d, ::fchmod, d, mode); },
        .sigaction =
            [](int signal, const struct sigaction* action, struct sigaction* previous) {
                return made_unless_failed<Call::signal_action>(-1, ::sigaction, signal, action, previous);
            },
        .poll = [](struct pollfd* descriptors, nfds_t count,
                   int timeout) { return made_unless_failed<Call::poll>(-1, ::poll, descriptors, count, timeout); },
        .getcwd =
            [](char* path, std::size_t size) {
                const Decision decision = FaultPlan::active().decide(Call::current_directory, -1);
                if (decision.error != 0) {
                    failure(decision);
                    return static_cast<char*>(nullptr);
                }
                return ::getcwd(path, size);
            },
        .geteuid = [] { return made_unless_failed<Call::effective_user>(-1, ::geteuid); },
        .getpid = [] { return made_unless_failed<Call::process_id>(-1, ::getpid); },
        .lease_break_seconds =
            [] { return made_unless_failed<Call::lease_break_time>(-1, os::real::lease_break_seconds); },
        .fstatfs =
            [](int d, struct statfs* status) {
                return made_unless_failed<Call::file_system_status>(d, ::fstatfs, d, status);
            },
    };
    return table;
}

}  // namespace qelini::testing
