#pragma once

namespace qelini {

// What the program's exit status tells a calling script.
enum ExitStatus : int {
    exit_complete = 0,     // every question answered, qel.ini written
    exit_input_ended = 1,  // input ended early; qel.ini holds the answers given
    exit_output_failed = 1,  // --help or --version could not write its text
    exit_usage = 2,          // an unknown command-line argument; nothing was done
#if defined(_WIN32)
    // What the file's close reports on failure there; ERRORLEVEL shows -1.
    exit_settings_failed = -1,
#else
    // -1 cannot be an exit status here; 255 is what it would wrap to.
    exit_settings_failed = 255,
#endif
};

}  // namespace qelini
