// The real entries of the table whose system form does not fit a member as
// it stands.
#include <dirent.h>  // getdents64, Linux's

#include "system/system_calls.hpp"

namespace qelini::os::real {

// The mode is passed on every time, but the system uses it only when the flags can create a file
// (O_CREAT or O_TMPFILE).
int openat(int directory, const char* name, int flags, mode_t mode) { return ::openat(directory, name, flags, mode); }

// For commands that take an int or no argument; those that take a struct flock go through
// fcntl_lock, as a pointer does not fit an int.
int fcntl(int descriptor, int command, int argument) { return ::fcntl(descriptor, command, argument); }

int fcntl_lock(int descriptor, int command, struct flock* lock) { return ::fcntl(descriptor, command, lock); }

// The cast keeps -1 as it is and does not touch errno, so a caller can still read the cause.
long read(int descriptor, char* bytes, std::size_t size) { return static_cast<long>(::read(descriptor, bytes, size)); }

long pread(int descriptor, char* bytes, std::size_t size, off_t offset) {
    return static_cast<long>(::pread(descriptor, bytes, size, offset));
}

long write(int descriptor, const char* bytes, std::size_t size) {
    return static_cast<long>(::write(descriptor, bytes, size));
}

long readlinkat(int directory, const char* name, char* target, std::size_t size) {
    return static_cast<long>(::readlinkat(directory, name, target, size));
}

long getdents64(int descriptor, char* records, std::size_t size) {
    return static_cast<long>(::getdents64(descriptor, records, size));
}

}  // namespace qelini::os::real
