// The check at the close on Linux: whether the name still leads, by the walk
// of the opening, to the file the run wrote.
#include <fcntl.h>
#include <sys/stat.h>

#include "system/path_walk_linux.hpp"
#include "system/settings_opening.hpp"
#include "system/system_calls.hpp"

namespace qelini::os {

FileProblem check_still_named(int descriptor, const std::string& name) {
    using Kind = FileProblem::Kind;
    struct stat file {};
    if (calls().fstat(descriptor, &file) != 0 || !S_ISREG(file.st_mode)) {
        return {};
    }
    if (file.st_nlink == 0) {
        return problem(Kind::deleted);
    }
    PathWalk walk;
    FileProblem found = walk.start(name);
    if (!found) {
        found = walk.to_last_name();
    }
    if (found) {
        found.cause = found.kind;
        found.kind = Kind::replaced_refused;
        return found;
    }
    struct stat named {};
    if (calls().fstatat(walk.directory(), walk.last_name().c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !same_file(named, file)) {
        return problem(Kind::replaced);
    }
    return {};
}

}  // namespace qelini::os
