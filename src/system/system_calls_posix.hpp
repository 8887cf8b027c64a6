#pragma once

// The table of system calls on POSIX systems: one member per call, each the
// system's own by default. The stop handler and the signal mask call the
// system directly: a handler must not read a table that may change under it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>  // renameat

namespace qelini::os {

// The calls whose system form takes variable arguments or another width,
// in the fixed form the table holds.
namespace real {
int openat(int directory, const char* name, int flags, mode_t mode);
int fcntl(int descriptor, int command, int argument);
int fcntl_lock(int descriptor, int command, struct flock* lock);
long read(int descriptor, char* bytes, std::size_t size);
long pread(int descriptor, char* bytes, std::size_t size, off_t offset);
long write(int descriptor, const char* bytes, std::size_t size);
long readlinkat(int directory, const char* name, char* target, std::size_t size);
long getdents64(int descriptor, char* records, std::size_t size);
// The longest a lease holder is given to let go, in seconds; -1 when the
// system does not say.
long lease_break_seconds();
}  // namespace real

struct SystemCalls {
    int (*openat)(int directory, const char* name, int flags, mode_t mode) = real::openat;
    int (*fstat)(int descriptor, struct stat* status) = ::fstat;
    int (*fstatat)(int directory, const char* name, struct stat* status, int flags) = ::fstatat;
    int (*fcntl)(int descriptor, int command, int argument) = real::fcntl;
    int (*fcntl_lock)(int descriptor, int command, struct flock* lock) = real::fcntl_lock;
    int (*flock)(int descriptor, int operation) = ::flock;
    int (*ftruncate)(int descriptor, off_t length) = ::ftruncate;
    int (*unlinkat)(int directory, const char* name, int flags) = ::unlinkat;
    int (*linkat)(int from_directory, const char* from, int to_directory, const char* to, int flags) = ::linkat;
    int (*renameat)(int from_directory, const char* from, int to_directory, const char* to) = ::renameat;
    long (*readlinkat)(int directory, const char* name, char* target, std::size_t size) = real::readlinkat;
    long (*read)(int descriptor, char* bytes, std::size_t size) = real::read;
    long (*pread)(int descriptor, char* bytes, std::size_t size, off_t offset) = real::pread;
    off_t (*lseek)(int descriptor, off_t offset, int whence) = ::lseek;
    long (*write)(int descriptor, const char* bytes, std::size_t size) = real::write;
    int (*close)(int descriptor) = ::close;
    int (*dup2)(int descriptor, int onto) = ::dup2;
    int (*fsync)(int descriptor) = ::fsync;
    long (*getdents64)(int descriptor, char* records, std::size_t size) = real::getdents64;
    int (*fchown)(int descriptor, uid_t owner, gid_t group) = ::fchown;
    int (*fchmod)(int descriptor, mode_t mode) = ::fchmod;
    int (*sigaction)(int signal, const struct sigaction* action, struct sigaction* previous) = ::sigaction;
    int (*poll)(struct pollfd* descriptors, nfds_t count, int timeout) = ::poll;
    char* (*getcwd)(char* path, std::size_t size) = ::getcwd;
    uid_t (*geteuid)() = ::geteuid;
    pid_t (*getpid)() = ::getpid;
    int (*kill)(pid_t process, int signal) = ::kill;
    long (*lease_break_seconds)() = real::lease_break_seconds;
    int (*fstatfs)(int descriptor, struct statfs* status) = ::fstatfs;
};

}  // namespace qelini::os
