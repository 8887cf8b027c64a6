// Reading a settings file back on Linux, by the walk of the opening.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "system/descriptors.hpp"
#include "system/path_walk_linux.hpp"
#include "system/settings_reading.hpp"
#include "system/system_calls.hpp"

namespace qelini::os {
namespace {

using Kind = FileProblem::Kind;

constexpr int open_attempts = 5;  // a name that keeps turning into a link

Kind kind_refused(const struct stat& status) {
    if (S_ISFIFO(status.st_mode)) {
        return Kind::read_fifo;
    }
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
        return Kind::read_device;
    }
    if (S_ISDIR(status.st_mode)) {
        return Kind::is_directory;
    }
    if (S_ISSOCK(status.st_mode)) {
        return Kind::read_socket;
    }
    return S_ISREG(status.st_mode) ? Kind::none : Kind::read_not_regular;
}

// Opens the walk's last name for reading; a link swapped in meanwhile is
// gone through by the rule and the open tried again.
FileProblem open_last_name(PathWalk& walk, UniqueDescriptor& file) {
    for (int attempt = 0; attempt < open_attempts; ++attempt) {
        // O_NONBLOCK: a FIFO with no writer must not hold the open up; it is
        // refused below anyway.
        file = open_at(walk.directory(), walk.last_name().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (file) {
            return {};
        }
        if (errno != ELOOP) {
            return problem(Kind::call_failed, errno);
        }
        if (FileProblem found = walk.follow_last_name()) {
            return found;
        }
    }
    return problem(Kind::kept_changing);
}

}  // namespace

ReadOutcome read_settings_text(const char* name, std::size_t limit) {
    if (std::string_view(name) == "-") {
        return read_descriptor_text(standard_input, limit);
    }
    ReadOutcome outcome;
    PathWalk walk;
    UniqueDescriptor file;
    outcome.problem = walk.start(name);
    if (!outcome.problem) {
        outcome.problem = walk.to_last_name();
    }
    if (!outcome.problem) {
        outcome.problem = open_last_name(walk, file);
    }
    if (outcome.problem) {
        return outcome;
    }
    struct stat status {};
    if (calls().fstat(file.get(), &status) != 0) {
        outcome.problem = problem(Kind::call_failed, errno);
    } else if (const Kind refused = kind_refused(status); refused != Kind::none) {
        outcome.problem = problem(refused);
    } else if (static_cast<unsigned long long>(status.st_size) > limit) {
        outcome.problem = problem(Kind::too_large);
        outcome.problem.count = limit;
    } else {
        // Back to ordinary reads: a regular file never blocks, but a file
        // server may answer EAGAIN to a non-blocking read.
        const int flags = calls().fcntl(file.get(), F_GETFL, 0);
        if (flags != -1) {
            calls().fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
        }
        outcome = read_file_text(file.get(), limit, static_cast<unsigned long long>(status.st_size));
    }
    return outcome;
}

}  // namespace qelini::os
