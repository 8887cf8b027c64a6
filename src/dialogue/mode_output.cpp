#include "dialogue/mode_output.hpp"

#include <string>

#include "dialogue/exit_status.hpp"
#include "system/descriptors.hpp"

namespace qelini {

int show_output(Console& console, std::string_view text, std::string_view what) {
    console.show(text);
    if (const int error = console.flush(); error != 0) {
        console.say("cannot write the " + std::string(what) + ": " + os::error_text(error));
        return exit_output_failed;
    }
    return exit_complete;
}

}  // namespace qelini
