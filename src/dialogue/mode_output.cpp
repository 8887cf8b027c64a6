/*
 * Hands the text to the console and flushes it at once, so a failed write is known before the
 * caller picks its status.
 */
#include "dialogue/mode_output.hpp"

#include <string>

#include "system/descriptors.hpp"

namespace qelini {

bool show_output(Console& console, std::string_view text, std::string_view what) {
    console.show(text);
    if (const int error = console.flush(); error != 0) {
        console.say("cannot write the " + std::string(what) + ": " + os::error_text(error));
        return false;
    }
    return true;
}

}  // namespace qelini
