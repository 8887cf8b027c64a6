#pragma once

namespace qelini {

// What the program's exit status tells a calling script: one table for every
// mode.
enum ExitStatus : int {
    exit_complete = 0,            // every question answered, qel.ini written; a reading mode done
    exit_nothing_to_change = 0,   // --set: every value is already as asked
    exit_same = 0,                // --diff: the two files hold the same settings
    exit_input_ended = 1,         // input ended early; qel.ini holds the answers given (--check: would)
    exit_not_run_shape = 1,       // --show, --answers, --set: not complete, or not the shape a run writes
    exit_different = 1,           // --diff: the settings differ
    exit_help_not_written = 1,    // --help or --version could not write its text
    exit_usage = 2,               // an unknown argument or key, a value that cannot be set; nothing was done
    exit_output_not_written = 3,  // what a mode other than the dialogue prints could not be written
    exit_answers_noted = 4,       // --check: the answers are complete, and at least one was noted
    // A file refused, or not read or written; what the file's close reports
    // on failure. Returned from main it shows as -1 where statuses are
    // integers (ERRORLEVEL on Windows) and as 255 where they are bytes.
    exit_settings_failed = -1,
};

}  // namespace qelini
