#pragma once

namespace qelini {

// What the program's exit status tells a calling script.
enum ExitStatus : int {
    exit_complete = 0,        // every question answered, qel.ini written
    exit_input_ended = 1,     // input ended early; qel.ini holds the answers given
    exit_settings_failed = 255,  // qel.ini could not be created or written
};

}  // namespace qelini
