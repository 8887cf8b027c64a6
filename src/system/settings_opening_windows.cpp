// The settings file's opening on Windows, by what its file API allows of the
// POSIX rules:
// - the name is opened without following a reparse point (a symbolic link or
//   junction), and one found on the handle is refused, as its owner cannot
//   be told apart cheaply from the directory's owner;
// - the file is opened without emptying it, in a share mode that lets others
//   read it but not write it while the program runs (the lock); then, on the
//   handle it holds, a file with more than one name is refused; only then
//   may it be emptied;
// - a refused run removes the qel.ini it created.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "system/settings_opening.hpp"
#include "system/signals.hpp"

namespace qelini::os {
namespace {

using Kind = FileProblem::Kind;

int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_ACCESS_DENIED: return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EBUSY;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_WRITE_PROTECT: return EROFS;
        default: return EIO;
    }
}

}  // namespace

// A lease is a Linux matter: there is no wait to announce here.
OpenedSettingsFile open_settings_file(const std::string& name, const LeaseWaitNotice&,
                                      const OpeningStopLines& stop_lines) {
    OpenedSettingsFile result;
    result.name = name;
    result.stop_lines = stop_lines;
    result.found_name = name;
    const HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A directory of that name cannot be opened for writing.
        const DWORD attributes = GetFileAttributesA(name.c_str());
        result.problem = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                             ? problem(Kind::is_directory)
                             : problem(Kind::call_failed, errno_of(error));
        return result;
    }
    result.created = GetLastError() != ERROR_ALREADY_EXISTS;
    if (result.created && !stop_lines.created.empty()) {
        set_stop_line(stop_lines.created);
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        if (result.created) {
            DeleteFileA(name.c_str());
        }
        result.problem = problem(Kind::call_failed, EMFILE);
        return result;
    }
    result.file = UniqueDescriptor(descriptor);
    BY_HANDLE_FILE_INFORMATION information{};
    const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
    if (disk && GetFileInformationByHandle(handle, &information) == 0) {
        result.problem = problem(Kind::call_failed, errno_of(GetLastError()));
    } else if (disk && (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        result.problem = problem(Kind::reparse_point);
    } else if (disk && information.nNumberOfLinks > 1) {
        result.problem = problem(Kind::hard_links);
        result.problem.count = information.nNumberOfLinks;
    } else if (const int error = facts_of(descriptor, result.facts); error != 0) {
        result.problem = problem(Kind::call_failed, error);
    }
    if (result.problem) {
        result.created_left = remove_created_settings_file(result);
    }
    return result;
}

int open_opened_for_reading(const OpenedSettingsFile& opened, UniqueDescriptor& reader) {
    return open_for_reading(opened.found_in, opened.found_name, opened.facts, reader);
}

int empty_settings_file(const OpenedSettingsFile& opened) {
    if (!opened.facts.regular || opened.facts.size == 0) {
        return 0;
    }
    return _chsize_s(opened.file.get(), 0) == 0 ? 0 : errno;
}

CreatedLeft remove_created_settings_file(OpenedSettingsFile& opened) {
    opened.file.reset(-1);
    if (!opened.created) {
        return CreatedLeft::none;
    }
    // The share mode kept other writers out while the file was open; a
    // file that another run opened since is not deleted under it.
    if (!DeleteFileA(opened.found_name.c_str())) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND      ? CreatedLeft::none
               : error == ERROR_SHARING_VIOLATION ? CreatedLeft::open_elsewhere
                                                  : CreatedLeft::not_removed;
    }
    if (!opened.stop_lines.unchanged.empty()) {
        set_stop_line(opened.stop_lines.unchanged);
    }
    return CreatedLeft::none;
}

FileProblem check_still_named(int, const SettingsName&, unsigned long long) { return {}; }

int cut_settings_file(int descriptor, unsigned long long size) {
    struct _stat64 file {};
    if (_fstat64(descriptor, &file) != 0) {
        return errno;
    }
    if ((file.st_mode & _S_IFMT) != _S_IFREG || static_cast<unsigned long long>(file.st_size) <= size) {
        return 0;
    }
    return _chsize_s(descriptor, static_cast<long long>(size));
}

}  // namespace qelini::os
