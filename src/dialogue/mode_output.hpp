#pragma once

#include <string_view>

#include "dialogue/console.hpp"

namespace qelini {

// Shows `text`, what a mode other than the dialogue writes on standard
// output, and flushes it. Returns exit_complete, or exit_output_failed when
// it cannot be written, which is said on standard error ("cannot write the
// `what`: ...").
int show_output(Console& console, std::string_view text, std::string_view what);

}  // namespace qelini
