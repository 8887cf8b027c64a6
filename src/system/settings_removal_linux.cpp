// The undo of a refused opening on Linux: the file the run created is
// removed only while a write lease (F_SETLEASE), which Linux grants only on
// a file that no other process has open, proves that no other run has
// opened it meanwhile; an existing file is never removed.
#include <fcntl.h>

#include <cerrno>
#include <csignal>

#include "system/settings_opening.hpp"
#include "system/signals.hpp"
#include "system/system_calls.hpp"

namespace qelini::os {
namespace {

// Removes the file the run created while the lease keeps every other open
// out, and only while it is still empty: bytes in it are another run's,
// which has written them and gone. The lease-break signal is ignored
// meanwhile: an open that comes now waits, and finds the file deleted.
CreatedLeft remove_while_open_nowhere_else(int file, const Directory& directory, const std::string& name,
                                           const std::string& unchanged_line) {
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    calls().sigaction(SIGIO, &ignore, &previous);
    CreatedLeft left = CreatedLeft::not_removed;
    if (calls().fcntl(file, F_SETLEASE, F_WRLCK) == 0) {
        FileFacts now{};
        const int looked = facts_of(file, now);
        if (looked == 0 && now.size > 0) {
            left = CreatedLeft::written_to;
        } else if (looked == 0) {
            const StopsHeld held;
            if (remove_name(directory, name) == 0) {
                left = CreatedLeft::none;
                if (!unchanged_line.empty()) {
                    set_stop_line(unchanged_line);
                }
            }
        }
        calls().fcntl(file, F_SETLEASE, F_UNLCK);
    } else {
        left = errno == EAGAIN ? CreatedLeft::open_elsewhere : CreatedLeft::unproved;
    }
    calls().sigaction(SIGIO, &previous, nullptr);
    return left;
}

}  // namespace

CreatedLeft remove_created_settings_file(OpenedSettingsFile& opened) {
    CreatedLeft left = CreatedLeft::none;
    if (opened.created && opened.file) {
        FileFacts created{};
        FileFacts now{};
        if (facts_of(opened.file.get(), created) == 0 && facts_at(opened.found_in, opened.found_name, now) == 0 &&
            same_file(now, created)) {
            left = remove_while_open_nowhere_else(opened.file.get(), opened.found_in, opened.found_name,
                                                  opened.stop_lines.unchanged);
        }
    }
    opened.file.reset(-1);
    return left;
}

}  // namespace qelini::os
