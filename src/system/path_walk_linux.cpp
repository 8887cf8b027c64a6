// The walk rests on two Linux mechanisms: an O_PATH descriptor looks at a
// name without opening what it names (no FIFO is waited for, no device
// opened), and readlinkat() with an empty name reads the link on such a
// descriptor, the very one whose owner was checked.
#include "system/path_walk_linux.hpp"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "system/system_calls.hpp"

namespace qelini::os {
namespace {

using Kind = FileProblem::Kind;

bool trusted_owner(uid_t owner) { return owner == calls().geteuid() || owner == 0; }

std::string joined(const std::string& directory, const std::string& name) {
    if (directory.empty()) {
        return name;
    }
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// Whether the walk stands in a table of a process's open files on /proc
// (its fd directory, or a thread's), whose links are no paths: each leads
// to the open file itself, and its text is only a description of it (a
// deleted file's old path with " (deleted)" after it, "pipe:[N]"), which may
// be the name of another file.
bool in_open_files_table(int directory, const std::string& entered) {
    struct statfs status {};
    return entered == "fd" && calls().fstatfs(directory, &status) == 0 &&
           static_cast<unsigned long>(status.f_type) == PROC_SUPER_MAGIC;
}

}  // namespace

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

DirectoryRisk directory_risk(const struct stat& directory) {
    if (!trusted_owner(directory.st_uid)) {
        return DirectoryRisk::owned_by_another_user;
    }
    if ((directory.st_mode & S_ISVTX) == 0) {
        if ((directory.st_mode & S_IWOTH) != 0) {
            return DirectoryRisk::writable_by_everyone;
        }
        if ((directory.st_mode & S_IWGRP) != 0) {
            return DirectoryRisk::writable_by_its_group;
        }
    }
    return DirectoryRisk::none;
}

FileProblem link_trust(const struct stat& link, const struct stat& directory, const std::string& shown_link,
                       const std::string& shown_directory, bool first_link) {
    FileProblem found;
    found.path = first_link ? "" : shown_link;
    if (!trusted_owner(link.st_uid)) {
        found.kind = Kind::link_of_another_user;
        found.owner = link.st_uid;
    } else if (const DirectoryRisk risk = directory_risk(directory); risk != DirectoryRisk::none) {
        found.kind = Kind::link_in_changeable_directory;
        found.risk = risk;
        found.owner = directory.st_uid;
        found.directory = shown_directory;
    }
    return found;
}

FileProblem PathWalk::start(const std::string& path) { return start_at(AT_FDCWD, path); }

FileProblem PathWalk::start_at(int from, const std::string& path) {
    directory_ = open_at(from, ".", O_PATH | O_DIRECTORY);
    if (!directory_) {
        return problem(Kind::current_directory_unopenable, errno);
    }
    if (calls().fstat(directory_.get(), &directory_status_) != 0) {
        return problem(Kind::call_failed, errno);
    }
    shown_.clear();
    entered_.clear();
    pending_.clear();
    last_name_.clear();
    links_ = 0;
    return go_through(path);
}

FileProblem PathWalk::go_through(const std::string& path) {
    if (!path.empty() && path.front() == '/') {
        directory_ = open_at(AT_FDCWD, "/", O_PATH | O_DIRECTORY);
        if (!directory_) {
            return problem(Kind::root_unopenable, errno);
        }
        if (calls().fstat(directory_.get(), &directory_status_) != 0) {
            return problem(Kind::call_failed, errno);
        }
        shown_.assign(1, '/');
        entered_.clear();
    }
    // The path's names, last first, in front of those still to go.
    std::vector<std::string> names;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        names.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    pending_.insert(pending_.end(), names.rbegin(), names.rend());
    return {};
}

FileProblem PathWalk::follow_link(const UniqueDescriptor& link, const struct stat& link_status,
                                  const std::string& name) {
    const std::string shown = joined(shown_, name);
    // The name itself, not a link on the way to it.
    const bool itself = links_ == 0 && pending_.empty();
    if (FileProblem refused = link_trust(link_status, directory_status_, shown, shown_, itself)) {
        return refused;
    }
    // Such a link is never followed by its text: that would reach whatever
    // file has that name now, not the open one. It is refused rather than
    // gone through: a descriptor the program was given is read through the
    // descriptor by its reader before any walk, and a file that another
    // process holds open, or one reached by some other way, is none it was
    // handed to read.
    if (in_open_files_table(directory_.get(), entered_)) {
        FileProblem found = problem(Kind::open_file_link);
        found.path = itself ? "" : shown;
        return found;
    }
    if (++links_ > link_limit) {
        FileProblem found = problem(Kind::too_many_links);
        found.count = link_limit;
        return found;
    }
    std::string target(PATH_MAX, '\0');
    const long length = calls().readlinkat(link.get(), "", target.data(), target.size());
    if (length <= 0) {
        FileProblem found = length < 0 ? problem(Kind::link_unreadable, errno) : problem(Kind::link_empty);
        found.path = shown;
        return found;
    }
    target.resize(static_cast<std::size_t>(length));
    return go_through(target);
}

FileProblem PathWalk::step_into(const std::string& name) {
    if (name.empty() || name == ".") {
        return {};
    }
    UniqueDescriptor next = open_at(directory_.get(), name.c_str(), O_PATH | O_NOFOLLOW);
    struct stat status {};
    if (!next || calls().fstat(next.get(), &status) != 0) {
        FileProblem found = problem(next ? Kind::call_failed : Kind::unreachable, errno);
        found.path = joined(shown_, name);
        return found;
    }
    if (S_ISLNK(status.st_mode)) {
        return follow_link(next, status, name);
    }
    if (!S_ISDIR(status.st_mode)) {
        FileProblem found = problem(Kind::unreachable, ENOTDIR);
        found.path = joined(shown_, name);
        return found;
    }
    directory_ = std::move(next);
    directory_status_ = status;
    shown_ = joined(shown_, name);
    entered_ = name;
    return {};
}

FileProblem PathWalk::to_last_name() {
    while (!pending_.empty()) {
        std::string next = std::move(pending_.back());
        pending_.pop_back();
        if (!pending_.empty()) {
            if (FileProblem found = step_into(next)) {
                return found;
            }
            continue;
        }
        if (next.empty() || next == "." || next == "..") {
            return problem(Kind::is_directory);
        }
        last_name_ = std::move(next);
        if (FileProblem found = follow_if_link()) {
            return found;
        }
    }
    return {};
}

FileProblem PathWalk::follow_if_link() {
    // A last name that cannot be looked at is left to the caller's open,
    // which says why in its own words.
    UniqueDescriptor link = open_at(directory_.get(), last_name_.c_str(), O_PATH | O_NOFOLLOW);
    struct stat status {};
    if (!link || calls().fstat(link.get(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return {};
    }
    return follow_link(link, status, last_name_);
}

FileProblem PathWalk::follow_last_name() {
    if (FileProblem found = follow_if_link()) {
        return found;
    }
    return to_last_name();
}

}  // namespace qelini::os
