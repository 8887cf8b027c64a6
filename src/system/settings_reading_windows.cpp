// Reading a settings file back on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string_view>

#include "system/descriptors.hpp"
#include "system/settings_reading.hpp"

namespace qelini::os {

bool names_standard_input(const char* name) { return std::string_view(name) == "-"; }

// Each check below ends the run of tests at the first problem found, and the bytes are read only
// when none was; the two notices and the read kinds are not used here.
ReadOutcome read_settings_text(const char* name, std::size_t limit, const LeaseWaitNotice&, ReadKinds,
                               const WriterWaitNotice&) {
    if (std::string_view(name) == "-") {
        // In text mode the runtime would turn CR LF into LF and take Ctrl-Z for the end of input.
        _setmode(standard_input, _O_BINARY);
        return read_descriptor_text(standard_input, limit);
    }
    ReadOutcome outcome;
    // As the opening for writing: the name is opened without following a
    // symbolic link or junction, and one found on the handle is refused.
    const HANDLE handle =
        CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Every error other than the two "not found" codes is reported as EACCES, a sharing
        // violation included.
        outcome.problem = problem(FileProblem::Kind::call_failed,
                                  error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES);
        return outcome;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    LARGE_INTEGER size{};
    const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
    if (disk && GetFileInformationByHandle(handle, &information) == 0) {
        outcome.problem = problem(FileProblem::Kind::size_unknown);
    } else if (disk && (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // Tested before the directory attribute, since a junction carries both and would otherwise
        // be reported as a directory.
        outcome.problem = problem(FileProblem::Kind::reparse_point);
    } else if (disk && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // A directory gets this far only because FILE_FLAG_BACKUP_SEMANTICS lets one be opened;
        // without it the open itself would fail.
        outcome.problem = problem(FileProblem::Kind::is_directory);
    } else if (!disk) {
        outcome.problem = problem(FileProblem::Kind::read_device_or_pipe);
    } else if (GetFileSizeEx(handle, &size) == 0) {
        outcome.problem = problem(FileProblem::Kind::size_unknown);
    } else if (static_cast<unsigned long long>(size.QuadPart) > limit) {
        // A file of exactly `limit` bytes passes: with a limit of 100, 100 is read and 101
        // refused.
        outcome.problem = problem(FileProblem::Kind::too_large);
        outcome.problem.count = limit;
    }
    if (outcome.problem) {
        CloseHandle(handle);
        return outcome;
    }
    // On success the descriptor owns the handle, so _close alone releases both; on failure the
    // handle is still to be closed here.
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        outcome.problem = problem(FileProblem::Kind::call_failed, EMFILE);
        return outcome;
    }
    outcome = read_file_text(descriptor, limit, static_cast<unsigned long long>(size.QuadPart));
    _close(descriptor);
    return outcome;
}

}  // namespace qelini::os
