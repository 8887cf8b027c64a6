// The system layer on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "system/system.hpp"

namespace qelini::os {

const std::string_view line_end = "\n";

long read(int descriptor, char* bytes, std::size_t size) { return static_cast<long>(::read(descriptor, bytes, size)); }

long write(int descriptor, const char* bytes, std::size_t size) {
    return static_cast<long>(::write(descriptor, bytes, size));
}

int close(int descriptor) { return ::close(descriptor); }

std::string error_text(int error) { return std::strerror(error); }

namespace {

volatile std::sig_atomic_t hang_up = 0;

extern "C" void note_hang_up(int) { hang_up = 1; }

// Blocks until the descriptor has something to read, has hung up or has
// failed; returns the errno of a failed wait, 0 otherwise.
int wait_until_readable(int descriptor) {
    pollfd wanted{descriptor, POLLIN, 0};
    while (poll(&wanted, 1, -1) < 0) {
        if (errno != EINTR) {
            return errno;
        }
        if (hang_up != 0) {
            return 0;
        }
    }
    // A descriptor that poll cannot watch would be polled without end.
    return (wanted.revents & POLLNVAL) != 0 ? EBADF : 0;
}

// A terminal whose other side has gone fails its reads with EIO, possibly
// before the hang-up signal arrives; that is a hang-up, not a read error.
bool terminal_hung_up(int descriptor) {
    pollfd state{descriptor, 0, 0};
    return isatty(descriptor) == 1 && poll(&state, 1, 0) == 1 && (state.revents & POLLHUP) != 0;
}

}  // namespace

void prepare_signals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    // A run started under nohup keeps the hang-up ignored.
    struct sigaction action {};
    if (sigaction(SIGHUP, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
        return;
    }
    action = {};
    action.sa_handler = note_hang_up;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a waiting read returns, and sees the flag
    sigaction(SIGHUP, &action, nullptr);
}

long read_some(int descriptor, char* bytes, std::size_t size, ReadCall call, int& error) {
    for (;;) {
        if (hang_up != 0) {
            return 0;
        }
        errno = 0;
        const long n = call(descriptor, bytes, size);
        if (n >= 0) {
            return n;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (const int failed = wait_until_readable(descriptor); failed != 0) {
                error = failed;
                return -1;
            }
            continue;
        }
        const int failed = errno != 0 ? errno : EIO;
        if (hang_up != 0 || (failed == EIO && terminal_hung_up(descriptor))) {
            return 0;
        }
        error = failed;
        return -1;
    }
}

int close_descriptor(int descriptor, CloseCall call) {
    // After EINTR the descriptor is closed all the same (Linux, and POSIX
    // 2024 for the platforms that follow it); only real failures count.
    errno = 0;
    if (call(descriptor) == 0 || errno == EINTR) {
        return 0;
    }
    return errno != 0 ? errno : EIO;
}

// ---------------------------------------------------------------------------
// The settings file's opening.
//
// The threat: the run may be root's, in a game directory that the game's
// account owns. No account but the running user and root may make the run
// write, empty or create any file other than a qel.ini in the current
// directory that this account could have written itself. The rules below
// follow from it; each is applied once, in the function named with it.
//
// - Links (follow_link): a symbolic link met on the way, qel.ini itself or
//   one on the path it leads to, is followed only when it belongs to the
//   running user or root and lies in a directory that no other account can
//   change (owned by the running user or root, not writable by its group or
//   others unless sticky). The path is walked one name at a time from
//   directory descriptors and each link is read from the descriptor that was
//   checked, so nothing can be swapped in between. At most 40 links.
// - Files (check_kind): a regular file with more than one name is refused,
//   as writing it would change the file under its other names too; so are
//   block devices, sockets and FIFOs of another user. A character device
//   (/dev/null, /dev/full) is written like a file.
// - Standard streams (check_not_standard_stream): a file that is also
//   standard input, output or error is refused before anything is emptied.
// - Waiting (open_existing): the open never waits for a FIFO's reader; it
//   does wait, as a shell's redirection does, for another process's lease on
//   a regular file to be broken, on the very file looked at.
// - Lock first (lock_and_empty): a regular file is locked, then looked at,
//   then emptied; a run that cannot lock it is refused, naming whether
//   another run or another process holds the lock. A file system without
//   locks is written unlocked.
// - The old settings (keep_old_settings): bytes about to be emptied are first
//   kept as qel.ini.old next to qel.ini, in a new file of the same owner and
//   mode, never through a link; when that fails the admin is told and the
//   run goes on.
// - No trace (open_settings_file): a refused run removes the qel.ini it
//   created; an existing file is never removed.
// - The descriptors are never 0, 1 or 2 (above_standard).
// ---------------------------------------------------------------------------

namespace {

constexpr int link_limit = 40;
constexpr int attempts = 5;  // a name that keeps changing under the open
constexpr const char* old_settings_name = "qel.ini.old";

struct Refused {
    std::string reason;
};

// A descriptor closed when it goes out of scope.
class Owned {
public:
    Owned() = default;
    explicit Owned(int fd) : fd_(fd) {}
    Owned(Owned&& other) noexcept : fd_(other.release()) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { reset(-1); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

std::string uid_text(uid_t uid) { return "uid " + std::to_string(uid); }

// Why an open failed, in true words.
std::string failure_text(int error) {
    if (error == EMFILE || error == ENFILE) {
        return "the program may not open another file (" + std::string(std::strerror(error)) + ")";
    }
    return std::strerror(error);
}

// A descriptor above the standard ones, so that a file never stands in for a
// closed standard stream; -1 with errno when none is left.
int above_standard(int fd) {
    if (fd < 0 || fd > 2) {
        return fd;
    }
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    // With a limit of three descriptors there is no fourth: EINVAL says that.
    const int error = errno == EINVAL ? EMFILE : errno;
    ::close(fd);
    errno = error;
    return moved;
}

Owned open_at(int directory, const char* name, int flags, mode_t mode = 0) {
    return Owned(above_standard(::openat(directory, name, flags | O_CLOEXEC, mode)));
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

struct stat status_of(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        throw Refused{failure_text(errno)};
    }
    return status;
}

bool trusted_owner(uid_t owner) { return owner == geteuid() || owner == 0; }

// Empty when no other account can change the directory, else why one can.
std::string directory_risk(const struct stat& directory) {
    if (!trusted_owner(directory.st_uid)) {
        return "owned by " + uid_text(directory.st_uid);
    }
    if ((directory.st_mode & S_ISVTX) == 0) {
        if ((directory.st_mode & S_IWOTH) != 0) {
            return "writable by every user";
        }
        if ((directory.st_mode & S_IWGRP) != 0) {
            return "writable by its group";
        }
    }
    return "";
}

std::string joined(const std::string& directory, const std::string& name) {
    if (directory.empty()) {
        return name;
    }
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// Where the walk stands: a directory, how it is shown, and the names still
// to go through.
struct Walk {
    Owned directory;
    struct stat directory_status {};
    std::string shown;                 // the directory as the messages name it; "" for the current one
    std::vector<std::string> pending;  // in reverse: back() is the next name
    int links = 0;
};

// Links: follows the link open (O_PATH) on `link`, named `name` in the walk's
// directory, when the rule allows it, by putting the names of its target in
// front of those still to go.
void follow_link(Walk& walk, const Owned& link, const struct stat& link_status, const std::string& name) {
    const bool first = walk.links == 0;
    const std::string shown = joined(walk.shown, name);
    const std::string subject = first ? "it is a symbolic link" : "it leads through the symbolic link " + shown + ",";
    if (!trusted_owner(link_status.st_uid)) {
        throw Refused{subject + (first ? " that" : " which") + " belongs to another user (" +
                      uid_text(link_status.st_uid) + "); it is not followed"};
    }
    if (const std::string risk = directory_risk(walk.directory_status); !risk.empty()) {
        const std::string directory = walk.shown.empty() ? "the current directory" : walk.shown;
        throw Refused{subject + " in a directory that another user can change (" + directory + ", " + risk +
                      "); it is not followed"};
    }
    if (++walk.links > link_limit) {
        throw Refused{"it leads through more than " + std::to_string(link_limit) + " symbolic links"};
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlinkat(link.get(), "", target.data(), target.size());
    if (length < 0) {
        throw Refused{"cannot read the symbolic link " + shown + ": " + failure_text(errno)};
    }
    target.resize(static_cast<std::size_t>(length));
    if (target.empty()) {
        throw Refused{"the symbolic link " + shown + " is empty"};
    }
    if (target.front() == '/') {
        walk.directory = open_at(AT_FDCWD, "/", O_PATH | O_DIRECTORY);
        if (!walk.directory) {
            throw Refused{"cannot open /: " + failure_text(errno)};
        }
        walk.directory_status = status_of(walk.directory.get());
        walk.shown.assign(1, '/');
    }
    // The target's names, last first, in front of those still to go.
    std::vector<std::string> names;
    for (std::size_t start = 0; start <= target.size();) {
        const std::size_t slash = std::min(target.find('/', start), target.size());
        names.push_back(target.substr(start, slash - start));
        start = slash + 1;
    }
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        walk.pending.push_back(*it);
    }
}

// Goes one directory down the walk, or through a link on the way.
void step_into(Walk& walk, const std::string& name) {
    if (name.empty() || name == ".") {
        return;
    }
    Owned next = open_at(walk.directory.get(), name.c_str(), O_PATH | O_NOFOLLOW);
    if (!next) {
        throw Refused{"cannot reach " + joined(walk.shown, name) + ": " + failure_text(errno)};
    }
    const struct stat status = status_of(next.get());
    if (S_ISLNK(status.st_mode)) {
        follow_link(walk, next, status, name);
    } else if (S_ISDIR(status.st_mode)) {
        walk.directory = std::move(next);
        walk.directory_status = status;
        walk.shown = joined(walk.shown, name);
    } else {
        throw Refused{"cannot reach " + joined(walk.shown, name) + ": " + failure_text(ENOTDIR)};
    }
}

// What stands at a name that cannot be opened without a reader or driver.
std::string unopenable(const Walk& walk, const std::string& name) {
    struct stat status {};
    if (fstatat(walk.directory.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return failure_text(ENXIO);
    }
    if (S_ISFIFO(status.st_mode)) {
        return status.st_uid == geteuid()
                   ? "it is a FIFO that nobody reads"
                   : "it is a FIFO that belongs to another user (" + uid_text(status.st_uid) + ")";
    }
    if (S_ISSOCK(status.st_mode)) {
        return "it is a socket";
    }
    if (S_ISBLK(status.st_mode)) {
        return "it is a block device";
    }
    if (S_ISCHR(status.st_mode)) {
        return "it is a device without a driver";
    }
    return failure_text(ENXIO);
}

// The file opened, and where its name is.
struct Opened {
    Owned file;
    bool created = false;
};

constexpr int write_flags = O_WRONLY | O_NOFOLLOW | O_NOCTTY;

// Waiting: another process holds a lease on the regular file `name`; opens
// that very file blocking, which waits for the lease to be broken, as a
// shell's redirection would. False when the name changed meanwhile.
bool open_breaking_lease(const Walk& walk, const std::string& name, Opened& opened) {
    Owned looked_at = open_at(walk.directory.get(), name.c_str(), O_PATH | O_NOFOLLOW);
    if (!looked_at) {
        return false;
    }
    const struct stat status = status_of(looked_at.get());
    if (!S_ISREG(status.st_mode)) {
        return false;
    }
    // Through /proc the open reaches the file looked at, whatever the name
    // leads to by now; without /proc the name is opened and compared.
    const std::string self = "/proc/self/fd/" + std::to_string(looked_at.get());
    Owned file = open_at(AT_FDCWD, self.c_str(), O_WRONLY | O_NOCTTY);
    if (!file && errno == ENOENT) {
        file = open_at(walk.directory.get(), name.c_str(), write_flags);
    }
    if (!file) {
        throw Refused{failure_text(errno)};
    }
    if (!same_file(status_of(file.get()), status)) {
        return false;
    }
    opened.file = std::move(file);
    return true;
}

// Missing: creates the file, and only it; a name planted meanwhile makes the
// creation fail (false: the open is tried again). A file created that cannot
// be kept open is removed again.
bool create(const Walk& walk, const std::string& name, Opened& opened) {
    const int raw =
        ::openat(walk.directory.get(), name.c_str(), write_flags | O_NONBLOCK | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (raw < 0) {
        if (errno == EEXIST) {
            return false;
        }
        throw Refused{failure_text(errno)};
    }
    struct stat created {};
    fstat(raw, &created);
    opened.file = Owned(above_standard(raw));
    if (!opened.file) {
        const int error = errno;
        struct stat now {};
        if (fstatat(walk.directory.get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && same_file(now, created)) {
            unlinkat(walk.directory.get(), name.c_str(), 0);
        }
        throw Refused{failure_text(error)};
    }
    opened.created = true;
    return true;
}

// Opens or creates the last name of the walk; false when it is a link that
// the walk must go through first.
bool open_existing(Walk& walk, const std::string& name, Opened& opened) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Non-blocking: a FIFO without a reader is refused, not waited for.
        opened.file = open_at(walk.directory.get(), name.c_str(), write_flags | O_NONBLOCK);
        if (opened.file) {
            return true;
        }
        switch (errno) {
            case ENOENT:
                if (create(walk, name, opened)) {
                    return true;
                }
                break;
            case ELOOP: {
                Owned link = open_at(walk.directory.get(), name.c_str(), O_PATH | O_NOFOLLOW);
                if (!link) {
                    break;  // gone meanwhile
                }
                const struct stat status = status_of(link.get());
                if (!S_ISLNK(status.st_mode)) {
                    break;  // replaced meanwhile
                }
                follow_link(walk, link, status, name);
                return false;
            }
            case ENXIO: throw Refused{unopenable(walk, name)};
            case EWOULDBLOCK:
                if (open_breaking_lease(walk, name, opened)) {
                    return true;
                }
                break;
            default: throw Refused{failure_text(errno)};
        }
    }
    throw Refused{"it kept changing while it was being opened"};
}

// Files: what may be written.
void check_kind(const struct stat& file) {
    if (S_ISREG(file.st_mode) && file.st_nlink > 1) {
        throw Refused{"it has " + std::to_string(file.st_nlink) +
                      " names (hard links); writing it would change the file under its other names too"};
    }
    if (S_ISBLK(file.st_mode)) {
        throw Refused{"it is a block device"};
    }
    if (S_ISSOCK(file.st_mode)) {
        throw Refused{"it is a socket"};
    }
    if (S_ISFIFO(file.st_mode) && file.st_uid != geteuid()) {
        throw Refused{"it is a FIFO that belongs to another user (" + uid_text(file.st_uid) + ")"};
    }
    if (S_ISDIR(file.st_mode)) {
        throw Refused{failure_text(EISDIR)};
    }
}

// Standard streams: the console's text and answers must not meet the
// records. A device such as /dev/null may serve both.
void check_not_standard_stream(const struct stat& file) {
    if (S_ISCHR(file.st_mode)) {
        return;
    }
    constexpr const char* names[] = {"input", "output", "error"};
    for (int standard = 0; standard <= 2; ++standard) {
        struct stat stream {};
        if (fstat(standard, &stream) == 0 && same_file(stream, file)) {
            throw Refused{"it is also the program's standard " + std::string(names[standard])};
        }
    }
}

// A write lock on one byte far beyond any settings file marks a file that
// a qelini run holds, so that a second run can tell who holds the lock.
#if defined(F_OFD_SETLK)
struct flock run_mark(short type) {
    struct flock mark {};
    mark.l_type = type;
    mark.l_whence = SEEK_SET;
    mark.l_start = std::numeric_limits<off_t>::max() - 1;
    mark.l_len = 1;
    return mark;
}

void mark_as_run(int fd) {
    struct flock mark = run_mark(F_WRLCK);
    fcntl(fd, F_OFD_SETLK, &mark);  // only a courtesy to other runs
}

bool held_by_a_run(int fd) {
    struct flock mark = run_mark(F_WRLCK);
    return fcntl(fd, F_OFD_GETLK, &mark) == 0 && mark.l_type != F_UNLCK;
}
#else
void mark_as_run(int) {}
bool held_by_a_run(int) { return true; }
#endif

// The old settings: copies the bytes of `file`, about to be emptied, into a
// new file next to qel.ini and renames it to qel.ini.old. Returns the note
// for the admin.
std::string keep_old_settings(int file, const struct stat& status, int directory) {
    const std::string failed = "the old settings could not be kept in " + std::string(old_settings_name) + ": ";
    struct stat backup {};
    if (fstatat(directory, old_settings_name, &backup, AT_SYMLINK_NOFOLLOW) == 0 && same_file(backup, status)) {
        return failed + "qel.ini is that file itself; it is emptied all the same";
    }
    // The very file, read through a descriptor of its own.
    const std::string self = "/proc/self/fd/" + std::to_string(file);
    Owned reader = open_at(AT_FDCWD, self.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (!reader || !same_file(status_of(reader.get()), status)) {
        return failed + "it cannot be read (" + failure_text(reader ? ESTALE : errno) + "); it is emptied all the same";
    }
    std::string temporary;
    Owned copy;
    for (unsigned tries = 0; !copy && tries < 100; ++tries) {
        // A name of the run's own, hidden beside the others.
        temporary.assign(1, '.').append(old_settings_name).append(1, '.');
        temporary.append(std::to_string(getpid())).append(1, '.').append(std::to_string(tries));
        copy = open_at(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0600);
        if (!copy && errno != EEXIST) {
            break;
        }
    }
    if (!copy) {
        return failed + failure_text(errno) + "; qel.ini is emptied all the same";
    }
    int error = 0;
    char bytes[65536];
    for (off_t at = 0; error == 0;) {
        const ssize_t n = pread(reader.get(), bytes, sizeof bytes, at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break;
        }
        error = write_all(copy.get(), bytes, static_cast<std::size_t>(n), os::write);
        at += n;
    }
    if (error == 0 && geteuid() == 0 && fchown(copy.get(), status.st_uid, status.st_gid) != 0) {
        error = errno;
    }
    if (error == 0 && fchmod(copy.get(), status.st_mode & 0777) != 0) {
        error = errno;
    }
    if (error == 0 && fsync(copy.get()) != 0) {
        error = errno;
    }
    if (error == 0 && ::close(copy.release()) != 0 && errno != EINTR) {
        error = errno;
    }
    // A rename replaces a link named qel.ini.old; it never follows it.
    if (error == 0 && renameat(directory, temporary.c_str(), directory, old_settings_name) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlinkat(directory, temporary.c_str(), 0);
        return failed + failure_text(error) + "; qel.ini is emptied all the same";
    }
    return std::string("the old settings were kept in ") + old_settings_name + " (mv " + old_settings_name +
           " qel.ini brings them back)";
}

// Lock first: a regular file is locked, then looked at, then emptied.
void lock_and_empty(int file, int current_directory, LockCall lock, std::vector<std::string>& notes) {
    if (lock(file) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            throw Refused{held_by_a_run(file) ? "another run is writing it at this moment"
                                              : "a lock is held on it by another process"};
        }
        // No locks on this file system (some network mounts): written
        // unlocked, as it always was. Any other failure is a real one.
        if (error != ENOLCK && error != EOPNOTSUPP && error != ENOTSUP && error != EINVAL && error != ENOSYS) {
            throw Refused{"cannot lock it: " + failure_text(error)};
        }
    } else {
        mark_as_run(file);
    }
    const struct stat status = status_of(file);
    check_kind(status);
    if (status.st_size == 0) {
        return;
    }
    notes.push_back(keep_old_settings(file, status, current_directory));
    if (ftruncate(file, 0) != 0) {
        throw Refused{failure_text(errno)};
    }
}

// Removes the file the run created, when its name still leads to it.
void remove_created(const Walk& walk, const std::string& name, int file) {
    struct stat now {};
    struct stat created {};
    if (fstat(file, &created) == 0 && fstatat(walk.directory.get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_file(now, created)) {
        unlinkat(walk.directory.get(), name.c_str(), 0);
    }
}

}  // namespace

int lock_exclusively(int descriptor) { return flock(descriptor, LOCK_EX | LOCK_NB); }

OpenedSettings open_settings_file(const char* name, LockCall lock) {
    OpenedSettings result;
    Walk walk;
    Opened opened;
    std::string last;
    try {
        walk.directory = open_at(AT_FDCWD, ".", O_PATH | O_DIRECTORY);
        if (!walk.directory) {
            throw Refused{"cannot open the current directory: " + failure_text(errno)};
        }
        walk.directory_status = status_of(walk.directory.get());
        Owned current_directory = open_at(walk.directory.get(), ".", O_PATH | O_DIRECTORY);
        if (!current_directory) {
            throw Refused{failure_text(errno)};
        }
        walk.pending.emplace_back(name);
        for (;;) {
            std::string next = walk.pending.back();
            walk.pending.pop_back();
            if (!walk.pending.empty()) {
                step_into(walk, next);
                continue;
            }
            if (next.empty() || next == "." || next == "..") {
                throw Refused{failure_text(EISDIR)};
            }
            if (open_existing(walk, next, opened)) {
                last = next;
                break;
            }
        }
        const int file = opened.file.get();
        const struct stat status = status_of(file);
        check_kind(status);
        check_not_standard_stream(status);
        // The open did not wait; the writes may.
        const int status_flags = fcntl(file, F_GETFL);
        if (status_flags == -1 || fcntl(file, F_SETFL, status_flags & ~O_NONBLOCK) == -1) {
            throw Refused{failure_text(errno)};
        }
        if (S_ISREG(status.st_mode)) {
            lock_and_empty(file, current_directory.get(), lock, result.notes);
        }
    } catch (const Refused& refused) {
        if (opened.created) {
            remove_created(walk, last, opened.file.get());
        }
        result.reason = refused.reason;
        return result;
    }
    result.descriptor = opened.file.release();
    return result;
}

std::string settings_file_lost(int descriptor, const char* name) {
    struct stat file {};
    if (fstat(descriptor, &file) != 0 || !S_ISREG(file.st_mode)) {
        return "";
    }
    if (file.st_nlink == 0) {
        return "it was deleted while the answers were written to it; they are lost";
    }
    struct stat named {};
    if (stat(name, &named) != 0 || !same_file(named, file)) {
        return std::string(name) + " now leads to another file than the one the answers were written to";
    }
    return "";
}

}  // namespace qelini::os
