#include <cerrno>

#include "system/current_directory.hpp"
#include "system/system_calls.hpp"

namespace qelini::os {

int current_directory(std::string& path) {
    // A path longer than the buffer is ERANGE: the buffer grows (a path
    // reached step by step may be longer than the system's longest path).
    for (std::size_t size = 4096; size <= (std::size_t{1} << 24); size *= 2) {
        path.assign(size, '\0');
        if (calls().getcwd(path.data(), path.size()) != nullptr) {
            path.resize(path.find('\0'));
            return 0;
        }
        if (errno != ERANGE) {
            break;
        }
    }
    const int error = errno != 0 ? errno : EIO;
    path.clear();
    return error;
}

}  // namespace qelini::os
