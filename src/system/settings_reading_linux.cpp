// Reading a settings file back on Linux, by the walk of the opening.
#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>

#include "system/descriptors.hpp"
#include "system/path_walk_linux.hpp"
#include "system/settings_reading.hpp"
#include "system/standard_streams.hpp"
#include "system/system_calls.hpp"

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
    const std::string self = "/proc/self/fd/" + std::to_string(looked_at.get());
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

// The descriptor a name of the shell's for one names (/dev/stdin,
// /dev/fd/N, /proc/self/fd/N), when it is a pipe or a socket (the link such
// a name is leads to no path, so the descriptor itself is read, as a
// stream) or a standard one that was closed. -1 for any other name or kind
// of file.
int named_stream(std::string_view name) {
    int descriptor = -1;
    if (name == "/dev/stdin") {
        descriptor = standard_input;
    } else {
        for (const std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
            if (name.substr(0, prefix.size()) == prefix) {
                descriptor = descriptor_number(name.substr(prefix.size()));
            }
        }
    }
    // One that was closed at the start is named as it was, not as the
    // /dev/null that stands in for it.
    if (closed_at_start(descriptor)) {
        return descriptor;
    }
    struct stat status {};
    if (descriptor < 0 || calls().fstat(descriptor, &status) != 0 ||
        !(S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))) {
        return -1;
    }
    return descriptor;
}

// A stream given as the program's descriptor: read as it comes, unless it
// was closed at the start (what stands in for it then is not it).
ReadOutcome read_stream(int descriptor, std::size_t limit) {
    ReadOutcome outcome;
    if (closed_at_start(descriptor)) {
        outcome.problem = problem(Kind::call_failed, EBADF);
        return outcome;
    }
    outcome.problem = check_file_system(descriptor);
    return outcome.problem ? outcome : read_descriptor_text(descriptor, limit);
}

}  // namespace

ReadOutcome read_settings_text(const char* name, std::size_t limit, const LeaseWaitNotice& lease_wait, ReadKinds kinds,
                               const WriterWaitNotice& writer_wait) {
    ReadOutcome outcome;
    if (kinds == ReadKinds::files_and_streams) {
        if (std::string_view(name) == "-") {
            return read_stream(standard_input, limit);
        }
        if (const int descriptor = named_stream(name); descriptor >= 0) {
            return read_stream(descriptor, limit);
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
