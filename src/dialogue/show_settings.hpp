#pragma once

#include <string>
#include <string_view>

namespace qelini {

// What qelini --show says about a settings file.
struct ShownSettings {
    std::string text;
    bool run_shape = false;  // the shape a complete run writes
};

// One line per line of `text`, in its order: the line number, the key and
// value, and what they mean; a heading before each custom pass, numbered,
// the accepted one marked; then the verdict: complete or not, the shape a
// run writes or not, and every line that breaks that shape with the reason.
// `name` is how the file is called in the heading.
ShownSettings show_settings(std::string_view text, std::string_view name);

}  // namespace qelini
