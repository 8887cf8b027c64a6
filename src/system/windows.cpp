// The system layer on Windows (mingw-w64, the C runtime's descriptors).
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "system/system.hpp"

namespace qelini::os {

// The file is a text file on Windows too.
const std::string_view line_end = "\r\n";

long read(int descriptor, char* bytes, std::size_t size) {
    return _read(descriptor, bytes, static_cast<unsigned>(size > 0x7fffffff ? 0x7fffffff : size));
}

long write(int descriptor, const char* bytes, std::size_t size) {
    return _write(descriptor, bytes, static_cast<unsigned>(size > 0x7fffffff ? 0x7fffffff : size));
}

int close(int descriptor) { return _close(descriptor); }

std::string error_text(int error) { return std::strerror(error); }

// A console window closed ends the process; there is nothing to prepare.
void prepare_signals() {}

long read_some(int descriptor, char* bytes, std::size_t size, ReadCall call, int& error) {
    for (;;) {
        errno = 0;
        const long n = call(descriptor, bytes, size);
        if (n >= 0) {
            return n;
        }
        if (errno == EINTR || errno == EAGAIN) {
            continue;
        }
        error = errno != 0 ? errno : EIO;
        return -1;
    }
}

int close_descriptor(int descriptor, CloseCall call) {
    errno = 0;
    if (call(descriptor) == 0) {
        return 0;
    }
    return errno != 0 ? errno : EIO;
}

// The opening on Windows, by what its file API allows of the POSIX rules:
// - a reparse point (a symbolic link or junction) named qel.ini is refused,
//   as its owner cannot be told apart cheaply from the directory's owner;
// - the file is opened without emptying it, in a share mode that lets others
//   read it but not write it while the program runs (the lock), then a file
//   with more than one name is refused, and only then is it emptied;
// - the old settings are not kept in a copy.
// The share mode of the open is the lock; there is nothing more to take.
int lock_exclusively(int) { return 0; }

OpenedSettings open_settings_file(const char* name, LockCall lock) {
    OpenedSettings result;
    const DWORD attributes = GetFileAttributesA(name);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        result.reason = "it is a symbolic link or junction; it is not followed";
        return result;
    }
    int descriptor = -1;
    const errno_t error =
        _sopen_s(&descriptor, name, _O_WRONLY | _O_CREAT | _O_BINARY, _SH_DENYWR, _S_IREAD | _S_IWRITE);
    if (error != 0) {
        result.reason = std::strerror(error);
        return result;
    }
    if (lock(descriptor) != 0) {
        result.reason = std::string("cannot lock it: ") + std::strerror(errno);
        _close(descriptor);
        return result;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &information) != 0 &&
        information.nNumberOfLinks > 1) {
        result.reason = "it has " + std::to_string(information.nNumberOfLinks) +
                        " names (hard links); writing it would change the file under its other names too";
        _close(descriptor);
        return result;
    }
    if (GetFileType(handle) == FILE_TYPE_DISK && _chsize_s(descriptor, 0) != 0) {
        result.reason = std::strerror(errno);
        _close(descriptor);
        return result;
    }
    result.descriptor = descriptor;
    return result;
}

std::string settings_file_lost(int, const char*) { return ""; }

}  // namespace qelini::os
