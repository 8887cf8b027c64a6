#pragma once

#include <string_view>

#include "dialogue/show_settings.hpp"

namespace qelini {

// What qelini --show says about a settings file, as one JSON object (the
// schema is in README.md and the manual page):
//   {"file": NAME,
//    "lines": [{"number", "text", "end", "key", "value", "part", "pass", "meaning"}, ...],
//    "passes": [{"number", "accepted", "lines": [N, ...]}, ...],
//    "verdict": {"complete", "missing": [KEY, ...], "run_shape",
//                "breaks": [{"line", "reason"}, ...]}}
// Every string is bytes, as json_string() writes them: a line's "text" and
// "end" put together in order are the file. `file` is the FILE named, "-"
// for standard input.
ShownSettings show_settings_json(std::string_view text, std::string_view file);

}  // namespace qelini
