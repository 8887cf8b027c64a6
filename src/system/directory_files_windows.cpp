#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "system/directory_files.hpp"

namespace qelini::os {

// The C runtime has no ESTALE: a name that leads elsewhere is "no such file"
// for the one that was looked at.
const int name_led_elsewhere = ENOENT;

namespace {

// Names are used as they stand, relative to the current directory.
int facts_from_handle(HANDLE handle, FileFacts& facts) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(handle, &information) == 0) {
        return EIO;
    }
    facts.device = information.dwVolumeSerialNumber;
    facts.inode = (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    facts.size = (static_cast<unsigned long long>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    facts.links = information.nNumberOfLinks;
    facts.mode = (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
    facts.regular = (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    return 0;
}

}  // namespace

bool same_file(const FileFacts& a, const FileFacts& b) { return a.device == b.device && a.inode == b.inode; }

int facts_of(int descriptor, FileFacts& facts) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (handle == INVALID_HANDLE_VALUE) {
        return EBADF;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        facts = FileFacts{};
        return 0;
    }
    return facts_from_handle(handle, facts);
}

int facts_at(const Directory&, const std::string& name, FileFacts& facts) {
    const HANDLE handle =
        CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
    }
    const int error = facts_from_handle(handle, facts);
    CloseHandle(handle);
    return error;
}

int create_new_file(const Directory&, const std::string& name, UniqueDescriptor& file) {
    int descriptor = -1;
    const errno_t error = _sopen_s(&descriptor, name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYWR,
                                   _S_IREAD | _S_IWRITE);
    file = UniqueDescriptor(error == 0 ? descriptor : -1);
    return error;
}

int open_for_reading(const Directory&, const std::string& name, const FileFacts& expected, UniqueDescriptor& reader) {
    int descriptor = -1;
    const errno_t error = _sopen_s(&descriptor, name.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0);
    reader = UniqueDescriptor(error == 0 ? descriptor : -1);
    if (error != 0) {
        return error;
    }
    FileFacts found{};
    if (facts_of(reader.get(), found) != 0 || !same_file(found, expected)) {
        reader.reset(-1);
        return name_led_elsewhere;
    }
    return 0;
}

// Windows has no unnamed files; the copy is made under a name of its own.
int create_unnamed_file(const Directory&, UniqueDescriptor& file) {
    file.reset(-1);
    return EOPNOTSUPP;
}

int link_unnamed_file(int, const Directory&, const std::string&) { return EOPNOTSUPP; }

// Windows files carry no owner or mode bits to copy beyond read-only, which
// the copy keeps writable so that it can be replaced next time.
int give_owner_and_mode(int, const FileFacts&) { return 0; }

int sync_file(int descriptor) { return _commit(descriptor) == 0 ? 0 : errno; }

int rename_replacing(const Directory&, const std::string& from, const std::string& to) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
        return 0;
    }
    return GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
}

int remove_name(const Directory&, const std::string& name) { return DeleteFileA(name.c_str()) != 0 ? 0 : EACCES; }

// A rename with write-through is on the disk when it returns.
int sync_directory(const Directory&) { return 0; }

unsigned long process_id() { return GetCurrentProcessId(); }

// The copies killed runs left behind are not looked for on Windows.
int names_in(const Directory&, std::vector<std::string>& names) {
    names.clear();
    return EOPNOTSUPP;
}

bool process_gone(unsigned long) { return false; }

}  // namespace qelini::os
