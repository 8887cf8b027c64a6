// Reading a settings file back on Windows.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "system/settings_reading.hpp"
#include "system/system.hpp"

namespace qelini::os {
ReadOutcome read_settings_text(const char* name, std::size_t limit) {
    if (std::string_view(name) == "-") {
        _setmode(standard_input, _O_BINARY);
        return read_descriptor_text(standard_input, limit);
    }
    ReadOutcome outcome;
    // As the opening for writing: a symbolic link or junction is not followed.
    const DWORD attributes = GetFileAttributesA(name);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        outcome.reason = "it is a symbolic link or junction; it is not followed";
        return outcome;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        outcome.reason = "it is a directory";
        return outcome;
    }
    int descriptor = -1;
    const errno_t error = _sopen_s(&descriptor, name, _O_RDONLY | _O_BINARY, _SH_DENYNO, 0);
    if (error != 0) {
        outcome.reason = std::strerror(error);
        return outcome;
    }
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        outcome.reason = "it is a device or a pipe; only a regular file is read";
    } else if (GetFileSizeEx(handle, &size) == 0) {
        outcome.reason = "its size cannot be found";
    } else if (static_cast<unsigned long long>(size.QuadPart) > limit) {
        outcome.reason = larger_than(limit);
    } else {
        outcome = read_descriptor_text(descriptor, limit);
    }
    _close(descriptor);
    return outcome;
}

}  // namespace qelini::os
