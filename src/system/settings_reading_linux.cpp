// Reading a settings file back on Linux, by the walk of the opening.
#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <charconv>
#include <iterator>
#include <string>
#include <string_view>

#include "system/descriptor_path_linux.hpp"
#include "system/descriptors.hpp"
#include "system/path_walk_linux.hpp"
#include "system/settings_reading.hpp"
#include "system/standard_streams.hpp"
#include "system/system_calls.hpp"
#include "system/terminal.hpp"

namespace qelini::os {
namespace {

using Kind = FileProblem::Kind;

constexpr int open_attempts = 5;  // a name that keeps turning into a link

// A file system of the kernel's own: its files are no settings files, and
// reading some of them waits for ever or takes what other readers should
// get (/proc/kmsg). Its name, or nothing for any other file system.
// The ones mounted under /sys and /proc besides sysfs and proc have their
// own numbers; two are not in the kernel's header.
constexpr unsigned long configfs_magic = 0x62656570;
constexpr unsigned long fusectl_magic = 0x65735543;

const char* kernel_file_system(const struct statfs& status) {
    switch (static_cast<unsigned long>(status.f_type)) {
        case PROC_SUPER_MAGIC: return "proc";
        case SYSFS_MAGIC: return "sysfs";
        case TRACEFS_MAGIC: return "tracefs";
        case DEBUGFS_MAGIC: return "debugfs";
        case CGROUP_SUPER_MAGIC: return "cgroup";
        case CGROUP2_SUPER_MAGIC: return "cgroup2";
        case SECURITYFS_MAGIC: return "securityfs";
        case SELINUX_MAGIC: return "selinuxfs";
        case SMACK_MAGIC: return "smackfs";
        case PSTOREFS_MAGIC: return "pstore";
        case EFIVARFS_MAGIC: return "efivarfs";
        case BINFMTFS_MAGIC: return "binfmt_misc";
        case BPF_FS_MAGIC: return "bpf";
        case configfs_magic: return "configfs";
        case fusectl_magic: return "fusectl";
        default: return nullptr;
    }
}

FileProblem check_file_system(int descriptor) {
    struct statfs status {};
    if (calls().fstatfs(descriptor, &status) != 0) {
        return problem(Kind::call_failed, errno);
    }
    if (const char* kernel = kernel_file_system(status)) {
        FileProblem found = problem(Kind::read_pseudo_file_system);
        found.path = kernel;
        return found;
    }
    return {};
}

Kind kind_refused(const struct stat& status, ReadKinds kinds) {
    if (S_ISFIFO(status.st_mode)) {
        // Read as it comes, like a pipe, where streams are read at all.
        return kinds == ReadKinds::files_and_streams ? Kind::none : Kind::read_fifo;
    }
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
        return Kind::read_device;
    }
    if (S_ISDIR(status.st_mode)) {
        return Kind::is_directory;
    }
    if (S_ISSOCK(status.st_mode)) {
        return Kind::read_socket;
    }
    return S_ISREG(status.st_mode) ? Kind::none : Kind::read_not_regular;
}

// What the last name is, looked at on a descriptor that opens nothing:
// devices are refused before any open (opening some does something of its
// own: a watchdog starts, a tape rewinds), and so is what the kinds read
// refuse anyway. A name that cannot be looked at, or a link, is left to the
// open, which says why or goes through it.
FileProblem refused_unopened(const PathWalk& walk, ReadKinds kinds) {
    const UniqueDescriptor looked_at = open_at(walk.directory(), walk.last_name().c_str(), O_PATH | O_NOFOLLOW);
    struct stat status {};
    if (!looked_at || calls().fstat(looked_at.get(), &status) != 0 || S_ISLNK(status.st_mode)) {
        return {};
    }
    if (FileProblem kernel = check_file_system(looked_at.get())) {
        return kernel;
    }
    const Kind refused = kind_refused(status, kinds);
    return refused == Kind::none ? FileProblem{} : problem(refused);
}

// Opens a file looked at on `looked_at` again, blocking: an open through
// /proc reaches that very file, whatever the name leads to by now; without
// /proc the name is opened and compared.
UniqueDescriptor open_again_blocking(const PathWalk& walk, const UniqueDescriptor& looked_at) {
    const std::string self = descriptor_path(looked_at.get());
    UniqueDescriptor file = open_at(AT_FDCWD, self.c_str(), O_RDONLY | O_NOCTTY);
    if (!file && errno == ENOENT) {
        file = open_at(walk.directory(), walk.last_name().c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY);
    }
    return file;
}

bool same_file_as(int descriptor, const struct stat& status) {
    struct stat now {};
    return calls().fstat(descriptor, &now) == 0 && same_file(now, status);
}

// Another process holds a lease on the regular file at the last name: the
// file is opened blocking, which waits for the lease to be broken, as the
// dialogue's opening does. Nothing open when the name changed meanwhile.
FileProblem open_breaking_lease(const PathWalk& walk, UniqueDescriptor& file, const LeaseWaitNotice& lease_wait) {
    const UniqueDescriptor looked_at = open_at(walk.directory(), walk.last_name().c_str(), O_PATH | O_NOFOLLOW);
    struct stat status {};
    if (!looked_at || calls().fstat(looked_at.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return {};
    }
    if (lease_wait) {
        lease_wait(calls().lease_break_seconds());
    }
    UniqueDescriptor opened = open_again_blocking(walk, looked_at);
    if (!opened) {
        return problem(Kind::call_failed, errno);
    }
    if (same_file_as(opened.get(), status)) {
        file = std::move(opened);
    }
    return {};
}

// Opens the walk's last name for reading; a link swapped in meanwhile is
// gone through by the rule and the open tried again.
FileProblem open_last_name(PathWalk& walk, UniqueDescriptor& file, const LeaseWaitNotice& lease_wait) {
    for (int attempt = 0; attempt < open_attempts; ++attempt) {
        // O_NONBLOCK: neither a FIFO without a writer nor a lease holds the
        // open up unannounced.
        file = open_at(walk.directory(), walk.last_name().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (file) {
            return {};
        }
        if (errno == EWOULDBLOCK) {
            if (FileProblem found = open_breaking_lease(walk, file, lease_wait); found || file) {
                return found;
            }
            continue;
        }
        if (errno != ELOOP) {
            return problem(Kind::call_failed, errno);
        }
        if (FileProblem found = walk.follow_last_name()) {
            return found;
        }
    }
    return problem(Kind::kept_changing);
}

// A FIFO is read as a pipe is, once a writer has come: poll waits for its
// first bytes or its leaving (a FIFO that no writer has opened yet reads as
// ended), and the reads then wait as a pipe's do.
FileProblem wait_for_a_writer(int file, const WriterWaitNotice& writer_wait) {
    struct pollfd ready {};
    ready.fd = file;
    ready.events = POLLIN;
    // A first look that waits a quarter of a second, which goes untold (a
    // writer started beside the reading has written by then); after that
    // the admin is told before the wait, which may be long.
    constexpr int untold_wait_ms = 250;
    const int found = calls().poll(&ready, 1, untold_wait_ms);
    if (found < 0 && errno != EINTR) {
        return problem(Kind::call_failed, errno);
    }
    if (found <= 0) {
        if (writer_wait) {
            writer_wait();
        }
        while (calls().poll(&ready, 1, -1) < 0) {
            if (errno != EINTR) {
                return problem(Kind::call_failed, errno);
            }
        }
    }
    const int flags = calls().fcntl(file, F_GETFL, 0);
    if (flags == -1 || calls().fcntl(file, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        return problem(Kind::call_failed, errno);
    }
    return {};
}

// The number `text` is when it is a descriptor's as the system writes one
// (digits, no leading zero), or -1.
int descriptor_number(std::string_view text) {
    if (text.empty() || text.front() < '0' || text.front() > '9' || (text.size() > 1 && text.front() == '0')) {
        return -1;
    }
    int number = -1;
    const char* const end = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(text.data(), end, number);
    return read.ec == std::errc() && read.ptr == end ? number : -1;
}

// The descriptor that a name of the program's own descriptors names:
// /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N, and N in the table of
// open files of /proc/self, /proc/thread-self or this process's number.
// -1 for any other name.
int descriptor_named(std::string_view name) {
    constexpr std::string_view standard[] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
    for (std::size_t descriptor = 0; descriptor < std::size(standard); ++descriptor) {
        if (name == standard[descriptor]) {
            return static_cast<int>(descriptor);
        }
    }
    const std::string own = "/proc/" + std::to_string(calls().getpid()) + "/fd/";
    for (const std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
                                          std::string_view("/proc/thread-self/fd/"), std::string_view(own)}) {
        if (name.substr(0, prefix.size()) == prefix) {
            return descriptor_number(name.substr(prefix.size()));
        }
    }
    return -1;
}

// Whether `descriptor` is one the program was started with: open, and not
// one of its own, which it opens close-on-exec (a descriptor marked so
// would not have come through the start). A standard one that was closed
// at the start is named as it was, not as the /dev/null that stands in.
FileProblem given_at_start(int descriptor) {
    if (closed_at_start(descriptor)) {
        return problem(Kind::call_failed, EBADF);
    }
    // F_GETFD fails only on a descriptor that is not open.
    const int flags = calls().fcntl(descriptor, F_GETFD, 0);
    if (flags < 0 || (flags & FD_CLOEXEC) != 0) {
        return problem(Kind::call_failed, EBADF);
    }
    return {};
}

// A file the program was given on a descriptor, named by it. The link /proc
// has for the descriptor leads to the open file, but its text is no path to
// it (a pipe's, a socket's, a deleted file's old name), so the file is read
// through the descriptor itself: a pipe, a socket or a FIFO as it comes, a
// regular file from its start, whatever offset the descriptor stands at;
// what a named file would be refused as is refused, before any read.
ReadOutcome read_given_descriptor(int descriptor, std::size_t limit) {
    ReadOutcome outcome;
    struct stat status {};
    if (FileProblem found = given_at_start(descriptor)) {
        outcome.problem = found;
    } else if (calls().fstat(descriptor, &status) != 0) {
        outcome.problem = problem(Kind::call_failed, errno);
    } else if (FileProblem kernel = check_file_system(descriptor)) {
        outcome.problem = kernel;
    } else if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
        return read_descriptor_text(descriptor, limit);
    } else if (const Kind refused = kind_refused(status, ReadKinds::files_and_streams); refused != Kind::none) {
        outcome.problem = problem(refused);
    } else if (static_cast<unsigned long long>(status.st_size) > limit) {
        outcome.problem = problem(Kind::too_large);
        outcome.problem.count = limit;
    } else {
        return read_file_text(descriptor, limit, static_cast<unsigned long long>(status.st_size));
    }
    return outcome;
}

// Linux numbers its null device 1, 3 wherever the node stands.
bool is_null_device(const struct stat& status) {
    return S_ISCHR(status.st_mode) && major(status.st_rdev) == 1 && minor(status.st_rdev) == 3;
}

// Standard input, read as it comes from where it stands, unless it was
// closed at the start (what stands in for it then is not it). A device is
// refused before any read, as a named one is (some never end, /dev/kmsg
// waits for ever), but for a terminal, where a file is typed, and
// /dev/null, which reads as empty.
ReadOutcome read_standard_input(std::size_t limit) {
    ReadOutcome outcome;
    struct stat status {};
    if (closed_at_start(standard_input)) {
        outcome.problem = problem(Kind::call_failed, EBADF);
    } else if (calls().fstat(standard_input, &status) != 0) {
        outcome.problem = problem(Kind::call_failed, errno);
    } else if (FileProblem kernel = check_file_system(standard_input)) {
        outcome.problem = kernel;
    } else if ((S_ISCHR(status.st_mode) && !is_terminal(standard_input) && !is_null_device(status)) ||
               S_ISBLK(status.st_mode)) {
        outcome.problem = problem(Kind::read_input_device);
    } else {
        return read_descriptor_text(standard_input, limit);
    }
    return outcome;
}

}  // namespace

bool names_standard_input(const char* name) {
    return std::string_view(name) == "-" || descriptor_named(name) == standard_input;
}

ReadOutcome read_settings_text(const char* name, std::size_t limit, const LeaseWaitNotice& lease_wait, ReadKinds kinds,
                               const WriterWaitNotice& writer_wait) {
    ReadOutcome outcome;
    if (kinds == ReadKinds::files_and_streams) {
        if (std::string_view(name) == "-") {
            return read_standard_input(limit);
        }
        if (const int descriptor = descriptor_named(name); descriptor >= 0) {
            return read_given_descriptor(descriptor, limit);
        }
    }
    PathWalk walk;
    UniqueDescriptor file;
    outcome.problem = walk.start(name);
    if (!outcome.problem) {
        outcome.problem = walk.to_last_name();
    }
    if (!outcome.problem) {
        outcome.problem = refused_unopened(walk, kinds);
    }
    if (!outcome.problem) {
        outcome.problem = open_last_name(walk, file, lease_wait);
    }
    if (outcome.problem) {
        return outcome;
    }
    struct stat status {};
    if (calls().fstat(file.get(), &status) != 0) {
        outcome.problem = problem(Kind::call_failed, errno);
    } else if (FileProblem kernel = check_file_system(file.get())) {
        outcome.problem = kernel;
    } else if (const Kind refused = kind_refused(status, kinds); refused != Kind::none) {
        outcome.problem = problem(refused);
    } else if (S_ISFIFO(status.st_mode)) {
        outcome.problem = wait_for_a_writer(file.get(), writer_wait);
        if (!outcome.problem) {
            outcome = read_descriptor_text(file.get(), limit);
        }
    } else if (static_cast<unsigned long long>(status.st_size) > limit) {
        outcome.problem = problem(Kind::too_large);
        outcome.problem.count = limit;
    } else {
        // Back to ordinary reads: a regular file never blocks, but a file
        // server may answer EAGAIN to a non-blocking read.
        const int flags = calls().fcntl(file.get(), F_GETFL, 0);
        if (flags != -1) {
            calls().fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
        }
        outcome = read_file_text(file.get(), limit, static_cast<unsigned long long>(status.st_size));
    }
    return outcome;
}

}  // namespace qelini::os
