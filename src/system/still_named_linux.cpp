// The check at the close on Linux: whether the name still leads, by the walk
// of the opening, to the file the run wrote. A plain name is looked at in
// the directory the run holds, so the check needs no new descriptor and no
// search from the current directory; only a link is followed again.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "system/open_at_posix.hpp"
#include "system/path_walk_linux.hpp"
#include "system/settings_opening.hpp"
#include "system/system_calls.hpp"

namespace qelini::os {
namespace {

using Kind = FileProblem::Kind;

// A walk that failed for want of a descriptor, memory or permission to
// search says nothing of where the name leads.
bool walk_could_not_look(const FileProblem& found) {
    switch (found.error) {
        case EMFILE:
        case ENFILE:
        case ENOMEM:
        case EACCES: return true;
        default: return false;
    }
}

// The name is gone: the file is elsewhere, or nowhere.
FileProblem gone(const struct stat& file) { return problem(file.st_nlink == 0 ? Kind::removed : Kind::moved_away); }

FileProblem elsewhere(const struct stat& file) { return problem(file.st_nlink == 0 ? Kind::deleted : Kind::replaced); }

// The name leads to the file: by the opening's rules too, which refuse a file
// of more than one name (it had one at the opening).
FileProblem still_there(const struct stat& file) {
    if (file.st_nlink <= 1) {
        return {};
    }
    FileProblem found = problem(Kind::named_again);
    found.count = static_cast<unsigned long long>(file.st_nlink);
    return found;
}

// A directory on the way, or the last name, is not there (or not a
// directory): the name leads to no file. Through a link that is all that
// can be said of where the file went.
bool leads_to_nothing(const FileProblem& found) {
    return found.kind == Kind::unreachable && (found.error == ENOENT || found.error == ENOTDIR);
}

FileProblem nowhere(const struct stat& file, bool through_link) {
    if (!through_link) {
        return gone(file);
    }
    return problem(file.st_nlink == 0 ? Kind::deleted : Kind::leads_nowhere);
}

// The name is a link (or a path): walked again from the held directory.
FileProblem check_by_walk(const struct stat& file, const SettingsName& held) {
    PathWalk walk;
    FileProblem found = walk.start_at(held.directory.descriptor.get(), held.name);
    if (!found) {
        found = walk.to_last_name();
    }
    const bool through_link = held.through_link || walk.links_followed() > 0;
    if (found) {
        if (leads_to_nothing(found)) {
            return nowhere(file, through_link);
        }
        found.cause = found.kind;
        found.kind = walk_could_not_look(found) ? Kind::unchecked_link
                     : held.through_link        ? Kind::leads_refused
                                                : Kind::replaced_refused;
        return found;
    }
    struct stat named {};
    if (calls().fstatat(walk.directory(), walk.last_name().c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            FileProblem unchecked = problem(Kind::unchecked_link, errno);
            unchecked.cause = Kind::call_failed;
            return unchecked;
        }
        return nowhere(file, through_link);
    }
    if (S_ISLNK(named.st_mode)) {
        // A link the walk could not look at to follow it (no descriptor
        // left): where it leads is not known, not another file.
        const UniqueDescriptor looked_at = open_at(walk.directory(), walk.last_name().c_str(), O_PATH | O_NOFOLLOW);
        FileProblem unchecked = problem(Kind::unchecked_link, looked_at ? EAGAIN : errno);
        unchecked.cause = Kind::call_failed;
        return unchecked;
    }
    return same_file(named, file) ? still_there(file) : elsewhere(file);
}

}  // namespace

FileProblem check_still_named(int descriptor, const SettingsName& held, unsigned long long written) {
    struct stat file {};
    if (calls().fstat(descriptor, &file) != 0 || !S_ISREG(file.st_mode)) {
        return {};
    }
    if (static_cast<unsigned long long>(file.st_size) > written &&
        calls().ftruncate(descriptor, static_cast<off_t>(written)) != 0) {
        FileProblem not_cut = problem(Kind::not_cut, errno);
        not_cut.count = written;
        return not_cut;
    }
    if (held.name.find('/') != std::string::npos) {
        return check_by_walk(file, held);
    }
    struct stat named {};
    if (calls().fstatat(held.directory.descriptor.get(), held.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            return problem(Kind::unchecked_name, errno);
        }
        // A link that is gone may have left its file where it was.
        return held.through_link && file.st_nlink > 0 ? problem(Kind::link_gone) : gone(file);
    }
    if (same_file(named, file)) {
        return still_there(file);
    }
    return S_ISLNK(named.st_mode) ? check_by_walk(file, held) : elsewhere(file);
}

int cut_settings_file(int descriptor, unsigned long long size) {
    struct stat file {};
    if (calls().fstat(descriptor, &file) != 0) {
        return errno;
    }
    // A file already shorter was cut by someone else: growing it back would
    // only add zeros.
    if (!S_ISREG(file.st_mode) || static_cast<unsigned long long>(file.st_size) <= size) {
        return 0;
    }
    return calls().ftruncate(descriptor, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

}  // namespace qelini::os
