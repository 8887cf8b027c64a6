/*
 * Gets the working directory through the error_code overload, which leaves the path empty when the
 * lookup fails.
 */
#include <filesystem>
#include <system_error>

#include "system/current_directory.hpp"

namespace qelini::os {

int current_directory(std::string& path) {
    std::error_code error;
    path = std::filesystem::current_path(error).string();
    return error ? error.value() : 0;
}

}  // namespace qelini::os
