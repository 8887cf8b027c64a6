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
    return shown_name(path);
}

}  // namespace qelini
