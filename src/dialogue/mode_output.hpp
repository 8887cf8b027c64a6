#pragma once

#include <string_view>

#include "dialogue/console.hpp"

namespace qelini {

// Shows `text`, what a mode other than the dialogue writes on standard
// output, and flushes it. Returns whether it was written; when it was not,
// that is said on standard error ("cannot write the `what`: ..."). A reader
// that went away ends the program by SIGPIPE before that, silently, as the
// reading modes leave that signal as it was.
bool show_output(Console& console, std::string_view text, std::string_view what);

}  // namespace qelini
