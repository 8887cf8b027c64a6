#include "settings/directory_shown.hpp"

#include "settings/quoted.hpp"
#include "system/current_directory.hpp"

namespace qelini {

std::string current_directory_shown() {
    std::string path;
    if (os::current_directory(path) != 0 || path.empty()) {
        return "the current directory";
    }
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e || c == '"') {
            return qelini::quoted(path, '"');
        }
    }
    return path;
}

}  // namespace qelini
