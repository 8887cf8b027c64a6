// The settings file's opening on Linux.
//
// The threat: the run may be root's, in a game directory that the game's
// account owns. No account but the running user and root may make the run
// write, empty or create any file other than a qel.ini in the current
// directory that this account could have written itself. The rules below
// follow from it; each is applied once, in the function named with it, by
// the Linux mechanism named with it.
//
// - The path is walked one name at a time, and a symbolic link is followed
//   only by the trust rule (PathWalk, link_trust in path_walk_linux.cpp; on
//   O_PATH descriptors).
// - The open never waits for a FIFO's reader; it does wait, as a shell's
//   redirection does, for another process's lease on a regular file to be
//   broken, on the very file looked at (open_breaking_lease: the file
//   looked at on an O_PATH descriptor, opened again through /proc/self/fd).
// - A missing file is created, and only it: a name planted meanwhile makes
//   the creation fail and the open start again (create_last_name).
// - What may be written (check_kind): a regular file with more than one name
//   is refused, as writing it would change the file under its other names
//   too; so are block devices, sockets and FIFOs of another user. A
//   character device (/dev/null, /dev/full) is written like a file.
// - A file that is also standard input, output or error is refused before
//   anything is emptied (check_not_standard_stream).
// - A regular file is locked, by an flock and an open file description lock
//   over the whole file (F_OFD_SETLK, which a record lock of another program
//   refuses too), then looked at again, and only then may it be emptied; a
//   run that cannot lock it is refused, naming another run when the run mark
//   says so (without open file description locks the holder is unknown). A
//   file system without locks is written unlocked (lock_and_look_again).
// - A refused run removes the qel.ini it created, but only while no other
//   process has it open, which a write lease proves (settings_removal_linux.cpp).
// - The descriptors are never 0, 1 or 2 (above_standard).

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <limits>
#include <string>

#include "system/descriptor_path_linux.hpp"
#include "system/file_facts_posix.hpp"
#include "system/group_membership_posix.hpp"
#include "system/path_walk_linux.hpp"
#include "system/settings_opening.hpp"
#include "system/signals.hpp"
#include "system/standard_streams.hpp"
#include "system/system_calls.hpp"

namespace qelini::os {
namespace {

using Kind = FileProblem::Kind;

constexpr int open_attempts = 5;  // a name that keeps changing under the open
constexpr int write_flags = O_WRONLY | O_NOFOLLOW | O_NOCTTY;

// Thrown inside the opening; caught once, in open_settings_file.
struct Refused {
    FileProblem problem;
};

[[noreturn]] void refuse(Kind kind, int error = 0) { throw Refused{problem(kind, error)}; }

// A permission error, with the owner of the file or of its directory when
// that is another account than the one running.
[[noreturn]] void refuse_for_permission(const PathWalk& walk, int error) {
    FileProblem found = problem(Kind::call_failed, error);
    if (error == EACCES || error == EPERM) {
        struct stat file {};
        if (calls().fstatat(walk.directory(), walk.last_name().c_str(), &file, AT_SYMLINK_NOFOLLOW) == 0 &&
            file.st_uid != calls().geteuid()) {
            found.other_owner = OtherOwner::the_file;
            found.owner = file.st_uid;
        } else if (walk.directory_status().st_uid != calls().geteuid()) {
            found.other_owner = OtherOwner::its_directory;
            found.owner = walk.directory_status().st_uid;
        }
    }
    throw Refused{found};
}

[[noreturn]] void refuse_with_owner(Kind kind, uid_t owner) {
    FileProblem found = problem(kind);
    found.owner = owner;
    throw Refused{found};
}

struct stat status_of(int descriptor) {
    struct stat status {};
    if (calls().fstat(descriptor, &status) != 0) {
        refuse(Kind::call_failed, errno);
    }
    return status;
}

// What stands at a name that cannot be opened without a reader or a driver.
FileProblem why_it_has_no_reader(const PathWalk& walk) {
    struct stat status {};
    if (calls().fstatat(walk.directory(), walk.last_name().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return problem(Kind::call_failed, ENXIO);
    }
    if (S_ISFIFO(status.st_mode)) {
        FileProblem found =
            problem(status.st_uid == calls().geteuid() ? Kind::fifo_nobody_reads : Kind::fifo_of_another_user);
        found.owner = status.st_uid;
        return found;
    }
    if (S_ISSOCK(status.st_mode)) {
        return problem(Kind::socket);
    }
    if (S_ISBLK(status.st_mode)) {
        return problem(Kind::block_device);
    }
    if (S_ISCHR(status.st_mode)) {
        return problem(Kind::device_without_driver);
    }
    return problem(Kind::call_failed, ENXIO);
}

struct OpenedName {
    UniqueDescriptor file;
    bool created = false;
};

// Another process holds a lease on the regular file at the last name; opens
// that very file blocking, which waits for the lease to be broken, as a
// shell's redirection would. False when the name changed meanwhile.
bool open_breaking_lease(const PathWalk& walk, OpenedName& opened, const LeaseWaitNotice& lease_wait) {
    UniqueDescriptor looked_at = open_at(walk.directory(), walk.last_name().c_str(), O_PATH | O_NOFOLLOW);
    if (!looked_at) {
        return false;
    }
    const struct stat status = status_of(looked_at.get());
    if (!S_ISREG(status.st_mode)) {
        return false;
    }
    if (lease_wait) {
        lease_wait(calls().lease_break_seconds());
    }
    // Through /proc the open reaches the file looked at, whatever the name
    // leads to by now; without /proc the name is opened and compared.
    const std::string self = descriptor_path(looked_at.get());
    UniqueDescriptor file;
    do {
        // A hang-up, caught without SA_RESTART, ends the wait: with nobody
        // left to see the dialogue, the file is left as it is.
        if (hang_up_received()) {
            refuse(Kind::hung_up_in_wait);
        }
        file = open_at(AT_FDCWD, self.c_str(), O_WRONLY | O_NOCTTY);
        if (!file && errno == ENOENT) {
            file = open_at(walk.directory(), walk.last_name().c_str(), write_flags);
        }
    } while (!file && errno == EINTR);
    if (!file) {
        refuse(Kind::call_failed, errno);
    }
    if (!same_file(status_of(file.get()), status)) {
        return false;
    }
    // The holder may have removed or replaced the file before it let go (a
    // refused run removes the file it created so): only a file the name
    // still leads to is the one to write.
    struct stat named {};
    if (calls().fstatat(walk.directory(), walk.last_name().c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !same_file(named, status)) {
        return false;
    }
    opened.file = std::move(file);
    return true;
}

void set_line(const std::string& line) {
    if (!line.empty()) {
        set_stop_line(line);
    }
}

// Creates the missing last name, and only it; false when a name was planted
// meanwhile (the open is tried again). A file created that cannot be kept
// open is removed again. A stop waits until the line says which.
bool create_last_name(const PathWalk& walk, OpenedName& opened, const OpeningStopLines& lines) {
    const char* name = walk.last_name().c_str();
    const StopsHeld held;
    const int raw =
        calls().openat(walk.directory(), name, write_flags | O_NONBLOCK | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (raw >= 0) {
        set_line(lines.created);
    }
    if (raw < 0) {
        if (errno == EEXIST) {
            return false;
        }
        refuse_for_permission(walk, errno);
    }
    struct stat created {};
    const bool looked_at = calls().fstat(raw, &created) == 0;
    opened.file = UniqueDescriptor(above_standard(raw));
    if (!opened.file) {
        const int error = errno;
        struct stat now {};
        if (looked_at && calls().fstatat(walk.directory(), name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            same_file(now, created) && calls().unlinkat(walk.directory(), name, 0) == 0) {
            set_line(lines.unchanged);
        }
        refuse(Kind::call_failed, error);
    }
    opened.created = true;
    return true;
}

// Opens the last name of the walk for writing, or creates it; false when it
// turned out to be a link that the walk has gone through since (the open
// starts again at the new last name).
bool open_or_create_last_name(PathWalk& walk, OpenedName& opened, const LeaseWaitNotice& lease_wait,
                              const OpeningStopLines& lines) {
    for (int attempt = 0; attempt < open_attempts; ++attempt) {
        // Non-blocking: a FIFO without a reader is refused, not waited for.
        opened.file = open_at(walk.directory(), walk.last_name().c_str(), write_flags | O_NONBLOCK);
        if (opened.file) {
            return true;
        }
        switch (errno) {
            case ENOENT:
                if (create_last_name(walk, opened, lines)) {
                    return true;
                }
                break;
            case ELOOP:
                if (FileProblem found = walk.follow_last_name()) {
                    throw Refused{found};
                }
                return false;
            case ENXIO: throw Refused{why_it_has_no_reader(walk)};
            case EWOULDBLOCK:
                if (open_breaking_lease(walk, opened, lease_wait)) {
                    return true;
                }
                break;
            default: refuse_for_permission(walk, errno);
        }
    }
    refuse(Kind::kept_changing);
}

// A regular file of a third account, neither the running one (or root) nor
// the directory's owner, in a directory another account can change: that
// account may have moved it there, a file it could not have written. A
// directory that its group may change, and not every user, its members
// share (a game directory shared by a group): a member's file there is
// written, as the member may have put it there. Membership is what the
// account files say; the group the file has proves nothing, as a setgid
// directory of anyone's gives its group to every file made in it.
void check_owner(const struct stat& file, const PathWalk& walk) {
    const struct stat& directory = walk.directory_status();
    const DirectoryRisk risk = directory_risk(directory);
    if (!S_ISREG(file.st_mode) || risk == DirectoryRisk::none || file.st_uid == calls().geteuid() || file.st_uid == 0 ||
        file.st_uid == directory.st_uid) {
        return;
    }
    const bool shared_by_a_group = (directory.st_mode & S_IWGRP) != 0 && (directory.st_mode & S_IWOTH) == 0;
    if (shared_by_a_group && is_group_member(file.st_uid, directory.st_gid)) {
        return;
    }
    FileProblem found = problem(Kind::file_of_a_third_user);
    found.count = file.st_uid;
    found.risk = risk;
    found.owner = directory.st_uid;
    found.directory = walk.shown_directory();
    throw Refused{found};
}

void check_kind(const struct stat& file) {
    if (S_ISREG(file.st_mode) && file.st_nlink > 1) {
        FileProblem found = problem(Kind::hard_links);
        found.count = static_cast<unsigned long long>(file.st_nlink);
        throw Refused{found};
    }
    if (S_ISBLK(file.st_mode)) {
        refuse(Kind::block_device);
    }
    if (S_ISSOCK(file.st_mode)) {
        refuse(Kind::socket);
    }
    if (S_ISFIFO(file.st_mode) && file.st_uid != calls().geteuid()) {
        refuse_with_owner(Kind::fifo_of_another_user, file.st_uid);
    }
    if (S_ISDIR(file.st_mode)) {
        refuse(Kind::is_directory);
    }
}

// The console's text and answers must not meet the records. A device such as
// /dev/null may serve both.
void check_not_standard_stream(const struct stat& file) {
    if (S_ISCHR(file.st_mode)) {
        return;
    }
    if (const int standard = standard_stream_of(file); standard >= 0) {
        FileProblem found = problem(Kind::standard_stream);
        found.count = static_cast<unsigned long long>(standard);
        throw Refused{found};
    }
}

// Who holds the lock a run could not take.
enum class LockHolder { a_run, another_process, unknown };

// Besides the flock, a run holds open file description locks, which live as
// long as the run's descriptor (a classic record lock would go with any
// close of the file): a write lock over the file, which a record lock or an
// open file description lock of another program refuses as it would refuse
// an flock, and a write lock on one byte far beyond any settings file, the
// run mark, so that a second run can tell who holds the file. The byte
// below the mark is left unlocked, so that the two never merge into one:
// a lock found on the mark byte is a run's only when it is an open file
// description lock of that byte alone and the byte below is free (a record
// lock to the end of the file, as lockf takes, reaches the mark from below;
// a classic record lock, which a run never takes, has a process). The bytes
// the run's own locks leave free, the one below the mark and the last, are
// looked at once the run holds its locks: a lock there, or on the mark, is
// another program's and refuses the run like any other. Without such locks
// nobody can tell.
#if defined(F_OFD_SETLK) && defined(F_OFD_GETLK)
constexpr off_t mark_byte = std::numeric_limits<off_t>::max() - 1;

struct flock byte_range(off_t start, off_t length) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    return range;
}

// 0, or the errno of the failure.
int lock_whole_file(int descriptor) {
    struct flock whole = byte_range(0, mark_byte - 1);  // up to the byte below the mark's
    return calls().fcntl_lock(descriptor, F_OFD_SETLK, &whole) == 0 ? 0 : errno;
}

void mark_as_run(int descriptor) {
    struct flock mark = byte_range(mark_byte, 1);
    calls().fcntl_lock(descriptor, F_OFD_SETLK, &mark);  // a lock in the way is seen below
}

// Whether another program locks a byte from the one below the mark to the
// end of the file; a look that cannot be made finds nothing (no settings
// file reaches these bytes).
bool locked_beyond(int descriptor) {
    struct flock beyond = byte_range(mark_byte - 1, 0);
    return calls().fcntl_lock(descriptor, F_OFD_GETLK, &beyond) == 0 && beyond.l_type != F_UNLCK;
}

LockHolder lock_holder(int descriptor) {
    struct flock mark = byte_range(mark_byte, 1);
    struct flock below = byte_range(mark_byte - 1, 1);
    if (calls().fcntl_lock(descriptor, F_OFD_GETLK, &mark) != 0) {
        return LockHolder::unknown;
    }
    if (mark.l_type != F_WRLCK || mark.l_start != mark_byte || mark.l_len != 1 || mark.l_pid != -1) {
        return LockHolder::another_process;
    }
    if (calls().fcntl_lock(descriptor, F_OFD_GETLK, &below) != 0) {
        return LockHolder::unknown;
    }
    return below.l_type == F_UNLCK ? LockHolder::a_run : LockHolder::another_process;
}
#else
int lock_whole_file(int) { return 0; }
void mark_as_run(int) {}
bool locked_beyond(int) { return false; }
LockHolder lock_holder(int) { return LockHolder::unknown; }
#endif

bool locks_unsupported(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL || error == ENOSYS;
}

bool held_by_another(int error) { return error == EAGAIN || error == EACCES; }

[[noreturn]] void refuse_as_held(int file) {
    refuse(lock_holder(file) == LockHolder::a_run ? Kind::held_by_a_run : Kind::held_by_another_process);
}

// A regular file is locked before it is looked at for the last time, so that
// what is checked is what the run holds.
struct stat lock_and_look_again(int file, bool& locked) {
    if (calls().flock(file, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            refuse_as_held(file);
        }
        // A file system without locks (some network mounts) is written
        // unlocked; any other failure is a real one.
        if (!locks_unsupported(error)) {
            refuse(Kind::lock_failed, error);
        }
    } else if (const int error = lock_whole_file(file); error != 0 && !locks_unsupported(error)) {
        if (held_by_another(error)) {
            refuse_as_held(file);
        }
        refuse(Kind::lock_failed, error);
    } else {
        mark_as_run(file);
        if (locked_beyond(file)) {
            refuse(Kind::held_by_another_process);
        }
        locked = true;
    }
    const struct stat status = status_of(file);
    check_kind(status);
    return status;
}

}  // namespace

OpenedSettingsFile open_settings_file(const std::string& name, const LeaseWaitNotice& lease_wait,
                                      const OpeningStopLines& stop_lines) {
    OpenedSettingsFile result;
    result.name = name;
    result.stop_lines = stop_lines;
    OpenedName opened;
    try {
        PathWalk walk;
        if (FileProblem found = walk.start(name)) {
            throw Refused{found};
        }
        result.directory.descriptor = open_at(walk.directory(), ".", O_PATH | O_DIRECTORY);
        if (!result.directory.descriptor) {
            refuse(Kind::call_failed, errno);
        }
        do {
            if (FileProblem found = walk.to_last_name()) {
                throw Refused{found};
            }
        } while (!open_or_create_last_name(walk, opened, lease_wait, stop_lines));
        result.file = std::move(opened.file);
        result.created = opened.created;
        result.found_name = walk.last_name();
        result.through_link = walk.links_followed() > 0;
        result.found_in.descriptor = walk.take_directory();
        struct stat status = status_of(result.file.get());
        check_kind(status);
        check_owner(status, walk);
        check_not_standard_stream(status);
        // The open did not wait; the writes may.
        const int status_flags = calls().fcntl(result.file.get(), F_GETFL, 0);
        if (status_flags == -1 || calls().fcntl(result.file.get(), F_SETFL, status_flags & ~O_NONBLOCK) == -1) {
            refuse(Kind::call_failed, errno);
        }
        if (S_ISREG(status.st_mode)) {
            status = lock_and_look_again(result.file.get(), result.locked);
        }
        result.facts = facts_from(status);  // the status just checked, of the file held
    } catch (const Refused& refused) {
        result.problem = refused.problem;
        result.created_left = remove_created_settings_file(result);
    }
    return result;
}

// Through /proc the open reaches the file held, so a name changed since the
// opening (a link or another file put in its place) is never read; without
// /proc such a change is told as one.
int open_opened_for_reading(const OpenedSettingsFile& opened, UniqueDescriptor& reader) {
    // By the name first, the shorter way, checked to be the same file.
    const int by_name = open_for_reading(opened.found_in, opened.found_name, opened.facts, reader);
    if (by_name == 0) {
        return 0;
    }
    const std::string self = descriptor_path(opened.file.get());
    reader = open_at(AT_FDCWD, self.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (!reader) {
        if (errno != ENOENT) {
            return errno;
        }
        // No /proc: a name that is gone or a link now leads elsewhere too.
        return by_name == ENOENT || by_name == ELOOP ? name_led_elsewhere : by_name;
    }
    FileFacts found{};
    if (const int error = facts_of(reader.get(), found); error != 0) {
        reader.reset(-1);
        return error;
    }
    if (!same_file(found, opened.facts)) {
        reader.reset(-1);
        return name_led_elsewhere;
    }
    return 0;
}

int empty_settings_file(const OpenedSettingsFile& opened) {
    if (!opened.facts.regular || opened.facts.size == 0) {
        return 0;
    }
    return calls().ftruncate(opened.file.get(), 0) == 0 ? 0 : errno;
}

}  // namespace qelini::os
