#include "settings/settings_opening.hpp"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qelini {

#if defined(_WIN32)

int open_settings_descriptor(const char* name, std::string& reason) {
    int descriptor = -1;
    const errno_t error = _sopen_s(&descriptor, name, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _SH_DENYWR,
                                   _S_IREAD | _S_IWRITE);
    if (error != 0) {
        reason = std::strerror(error);
        return -1;
    }
    return descriptor;
}

bool close_descriptor(int descriptor) { return _close(descriptor) == 0; }

#else

namespace {

// Renaming and planting links are quick; an open that keeps meeting a
// changed name gives up after a few tries rather than looping.
constexpr int attempts = 5;

// What an attempt returns when the name changed under it.
constexpr int name_changed = -2;

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Links are followed only when they belong to the running user or to root:
// the directory's owner is exactly who could plant one.
bool trusted_owner(const struct stat& link) { return link.st_uid == geteuid() || link.st_uid == 0; }

int fail(std::string& reason, const std::string& why, int descriptor = -1) {
    reason = why;
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    return -1;
}

// Moves a descriptor above the standard ones, so that qel.ini never stands in
// for a closed standard stream.
int above_standard_descriptors(int descriptor) {
    if (descriptor > 2) {
        return descriptor;
    }
    const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    const int saved = errno;
    ::close(descriptor);
    errno = saved;
    return moved;
}

// Why an open failed, in the words of the rules above.
std::string open_failure(int error) {
    if (error == ENXIO) {
        return "it is a FIFO that nobody reads";
    }
    return std::strerror(error);
}

// One attempt; returns the descriptor, -1 with `reason` on a final failure, or
// name_changed when it may be tried again.
int try_open(const char* name, std::string& reason) {
    constexpr int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    struct stat before {};
    if (lstat(name, &before) != 0) {
        if (errno != ENOENT) {
            return fail(reason, std::strerror(errno));
        }
        // Missing: create it, and only it; something planted meanwhile makes
        // the creation fail.
        const int descriptor = open(name, flags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (descriptor < 0) {
            return errno == EEXIST ? name_changed : fail(reason, open_failure(errno));
        }
        return descriptor;
    }

    if (!S_ISLNK(before.st_mode)) {
        const int descriptor = open(name, flags | O_NOFOLLOW);
        if (descriptor < 0) {
            return errno == ENOENT || errno == ELOOP ? name_changed : fail(reason, open_failure(errno));
        }
        struct stat opened {};
        if (fstat(descriptor, &opened) != 0) {
            return fail(reason, std::strerror(errno), descriptor);
        }
        if (!same_file(opened, before)) {
            ::close(descriptor);
            return name_changed;
        }
        return descriptor;
    }

    if (!trusted_owner(before)) {
        return fail(reason, "it is a symbolic link that belongs to another user (uid " +
                                std::to_string(before.st_uid) + "); it is not followed");
    }
    struct stat target {};
    const bool target_exists = stat(name, &target) == 0;
    // A link of the admin's own that points nowhere yet creates its target.
    const int descriptor = open(name, target_exists ? flags : flags | O_CREAT, 0666);
    if (descriptor < 0) {
        return errno == ENOENT ? name_changed : fail(reason, open_failure(errno));
    }
    struct stat opened {};
    struct stat link_after {};
    if (fstat(descriptor, &opened) != 0) {
        return fail(reason, std::strerror(errno), descriptor);
    }
    if ((target_exists && !same_file(opened, target)) || lstat(name, &link_after) != 0 ||
        !same_file(link_after, before) || !trusted_owner(link_after)) {
        ::close(descriptor);
        return name_changed;
    }
    return descriptor;
}

bool is_standard_stream(int standard, const struct stat& file) {
    struct stat stream {};
    return fstat(standard, &stream) == 0 && same_file(stream, file);
}

}  // namespace

int open_settings_descriptor(const char* name, std::string& reason) {
    int descriptor = name_changed;
    for (int attempt = 0; attempt < attempts && descriptor == name_changed; ++attempt) {
        descriptor = try_open(name, reason);
    }
    if (descriptor == name_changed) {
        return fail(reason, "it kept changing while it was being opened");
    }
    if (descriptor < 0) {
        return -1;
    }
    descriptor = above_standard_descriptors(descriptor);
    if (descriptor < 0) {
        return fail(reason, std::strerror(errno));
    }

    struct stat file {};
    if (fstat(descriptor, &file) != 0) {
        return fail(reason, std::strerror(errno), descriptor);
    }
    // The console's own text must not land among the records. A device such
    // as /dev/null may serve both.
    if (!S_ISCHR(file.st_mode)) {
        if (is_standard_stream(STDOUT_FILENO, file)) {
            return fail(reason, "it is also the program's standard output", descriptor);
        }
        if (is_standard_stream(STDERR_FILENO, file)) {
            return fail(reason, "it is also the program's standard error", descriptor);
        }
    }
    // The open did not block; the writes may.
    const int status_flags = fcntl(descriptor, F_GETFL);
    if (status_flags == -1 || fcntl(descriptor, F_SETFL, status_flags & ~O_NONBLOCK) == -1) {
        return fail(reason, std::strerror(errno), descriptor);
    }
    if (S_ISREG(file.st_mode)) {
        // A file system without locks (some network mounts) cannot tell of
        // another run; the file is then written unlocked, as it always was.
        if (flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            return fail(reason, "another run is writing it at this moment", descriptor);
        }
        if (file.st_size != 0 && ftruncate(descriptor, 0) != 0) {
            return fail(reason, std::strerror(errno), descriptor);
        }
    }
    return descriptor;
}

bool close_descriptor(int descriptor) {
    // After EINTR the descriptor is closed all the same (Linux, and POSIX
    // 2024 for the platforms that follow it); only real failures count.
    return ::close(descriptor) == 0 || errno == EINTR;
}

#endif

}  // namespace qelini
