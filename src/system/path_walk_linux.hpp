#pragma once

// The walk from the current directory to the last name of a path, one name
// at a time from directory descriptors, through the links that the trust
// rule allows. Every link is read from the descriptor that was checked, so
// nothing can be swapped in between the check and the use.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "system/file_problem.hpp"
#include "system/open_at_posix.hpp"
#include "system/unique_descriptor.hpp"

namespace qelini::os {

// The trust rule: a symbolic link is followed only when it belongs to the
// running user or root and lies in a directory that no other account can
// change. Returns the problem when it may not be followed.
FileProblem link_trust(const struct stat& link, const struct stat& directory, const std::string& shown_link,
                       const std::string& shown_directory, bool first_link);

// The directory's risk: whether another account can change what is in it.
DirectoryRisk directory_risk(const struct stat& directory);

bool same_file(const struct stat& a, const struct stat& b);

class PathWalk {
public:
    static constexpr int link_limit = 40;

    // Starts at the current directory (at / for an absolute path) with the
    // names of `path` still to go.
    FileProblem start(const std::string& path);
    // The same from the directory `from` (AT_FDCWD: the current one), which
    // the caller holds: the walk opens it again for itself.
    FileProblem start_at(int from, const std::string& path);

    // Goes through every directory and link up to the last name, following
    // the last name too while it is a link. Afterwards directory() and
    // last_name() say where the walk stands; the last name may be missing.
    FileProblem to_last_name();

    // The last name was found to be a link after all (it was swapped in):
    // follows it, by the rule, and walks on to the new last name.
    FileProblem follow_last_name();

    int directory() const { return directory_.get(); }
    // Hands the directory over once the walk is done.
    UniqueDescriptor take_directory() { return std::move(directory_); }
    const struct stat& directory_status() const { return directory_status_; }
    const std::string& last_name() const { return last_name_; }
    // The links followed on the way so far.
    int links_followed() const { return links_; }
    // The directory as the messages name it; empty for the current one.
    const std::string& shown_directory() const { return shown_; }

private:
    FileProblem step_into(const std::string& name);
    // Puts the names of `path` (a link's target) in front of those still to
    // go; an absolute one starts again at /.
    FileProblem go_through(const std::string& path);
    // Puts the target's names in front when the last name is a link.
    FileProblem follow_if_link();
    FileProblem follow_link(const UniqueDescriptor& link, const struct stat& link_status, const std::string& name);

    UniqueDescriptor directory_;
    struct stat directory_status_ {};
    std::string shown_;
    std::string entered_;               // the name the directory was entered by; empty for / and the start
    std::vector<std::string> pending_;  // in reverse: back() is the next name
    std::string last_name_;
    int links_ = 0;
};

}  // namespace qelini::os
