#pragma once

#include "system/system.hpp"

namespace qelini {

// What the program's exit status tells a calling script.
enum ExitStatus : int {
    exit_complete = 0,       // every question answered, qel.ini written
    exit_input_ended = 1,    // input ended early; qel.ini holds the answers given
    exit_output_failed = 1,  // --help or --version could not write its text
    exit_usage = 2,          // an unknown command-line argument; nothing was done
    // -1: what the file's close reports on failure on Windows; POSIX
    // statuses cannot be negative, so there it is 255, what -1 wraps to.
    exit_settings_failed = os::settings_failed_status,
};

}  // namespace qelini
