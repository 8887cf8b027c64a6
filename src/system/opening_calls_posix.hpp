#pragma once

// The system calls that the settings file's opening makes itself on POSIX
// systems, as one set: the real ones by default; tests hand in their own to
// make any of them fail, or report another kind of file, on a plan.

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "system/settings_opening.hpp"

namespace qelini::os {

struct OpeningCalls {
    int (*open)(int directory, const char* name, int flags, mode_t mode);  // openat
    int (*status)(int descriptor, struct stat* status);                    // fstat
    int (*control)(int descriptor, int command, int argument);             // fcntl with an int argument
    int (*truncate)(int descriptor, off_t length);                         // ftruncate
    int (*unlink)(int directory, const char* name, int flags);             // unlinkat
    int (*signal_action)(int signal, const struct sigaction* action, struct sigaction* previous);
};

// The calls of a real run.
const OpeningCalls& real_opening_calls();

// open_settings_file and check_still_named through the calls handed in.
OpenedSettingsFile open_settings_file(const std::string& name, const OpeningCalls& calls,
                                      LockCall lock = lock_exclusively, const LeaseWaitNotice& lease_wait = nullptr);
FileProblem check_still_named(int descriptor, const std::string& name, const OpeningCalls& calls);

}  // namespace qelini::os
