#include <cerrno>

#include "system/current_directory.hpp"
#include "system/system_calls.hpp"

namespace qelini::os {

int current_directory(std::string& path) {
    // Most paths fit on the stack, and the string then takes just the path.
    char first[512];
    if (calls().getcwd(first, sizeof first) != nullptr) {
        path = first;
        return 0;
    }
    // A path longer than the buffer is ERANGE: the buffer grows (a path
    // reached step by step may be longer than the system's longest path).
    for (std::size_t size = 4096; errno == ERANGE && size <= (std::size_t{1} << 24); size *= 2) {
        path.assign(size, '\0');
        if (calls().getcwd(path.data(), path.size()) != nullptr) {
            path.resize(path.find('\0'));
            return 0;
        }
    }
    const int error = errno != 0 ? errno : EIO;
    path.clear();
    return error;
}

}  // namespace qelini::os
