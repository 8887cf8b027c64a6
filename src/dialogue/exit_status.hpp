#pragma once

namespace qelini {

// What the program's exit status tells a calling script.
enum ExitStatus : int {
    exit_complete = 0,          // every question answered, qel.ini written
    exit_input_ended = 1,       // input ended early; qel.ini holds the answers given
    exit_output_failed = 1,     // --help or --version could not write its text
    exit_usage = 2,             // an unknown command-line argument; nothing was done
    exit_output_unwritten = 3,  // what a mode prints on standard output could not be written
    // What the file's close reports on failure. Returned from main it shows
    // as -1 where statuses are integers (ERRORLEVEL on Windows) and as 255
    // where they are bytes.
    exit_settings_failed = -1,
};

}  // namespace qelini
