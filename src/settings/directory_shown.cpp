#include "settings/directory_shown.hpp"

#include <filesystem>
#include <system_error>

#include "settings/quoted.hpp"

namespace qelini {

std::string current_directory_shown() {
    std::error_code error;
    const std::string path = std::filesystem::current_path(error).string();
    if (error || path.empty()) {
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
