/*
 * Turns the system's answer into text for messages; an error and an empty path are treated alike.
 */
#include "settings/directory_shown.hpp"

#include "settings/quoted.hpp"
#include "system/current_directory.hpp"

namespace qelini {

std::string current_directory_shown() {
    std::string path;
    if (os::current_directory(path) != 0 || path.empty()) {
        return "the current directory";
    }
    return shown_name(path);
}

}  // namespace qelini
