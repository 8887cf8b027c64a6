// The walk's verdicts on names that are not plain file names, the walk
// called directly on a small tree of the running user's own files: a name
// that ends in a slash or in .. names a directory, a file cannot stand for a
// directory, a link's target may be one letter long, and a walk started again
// knows nothing of the last one. A descriptor the walk opens is never one of
// the standard three, even when one of them is closed.
#include "system/path_walk_linux.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fault_plan.hpp"
#include "temporary_directory.hpp"

namespace qelini {
namespace {

namespace fs = std::filesystem;
using os::FileProblem;
using Kind = FileProblem::Kind;

class PathWalk : public testing::InTemporaryDirectory {
protected:
    void SetUp() override {
        InTemporaryDirectory::SetUp();
        // game/qel.ini -> t, a one-letter target beside it.
        fs::create_directory("game");
        fs::permissions("game", fs::perms(0755));  // whatever the umask: no other account can change it
        std::ofstream("game/t") << "gamemode 0\n";
        fs::create_symlink("t", "game/qel.ini");
        std::ofstream("file") << "gamemode 0\n";
    }
};

struct WalkRow {
    const char* path;
    Kind kind;
    int error;
    std::string problem_path{};  // the verdict's name
    std::string last_name{};     // where a walk that got through stands
    std::string shown{};         // the directory it stands in, as messages name it
    std::vector<testing::Fault> plan{};
};

TEST_F(PathWalk, NamesThatAreNotPlainFileNames) {
    const WalkRow rows[] = {
        {.path = "game/qel.ini", .kind = Kind::none, .error = 0, .last_name = "t", .shown = "game"},
        {.path = "game/", .kind = Kind::is_directory, .error = 0, .shown = "game"},
        {.path = "game/.", .kind = Kind::is_directory, .error = 0, .shown = "game"},
        {.path = "game/..", .kind = Kind::is_directory, .error = 0, .shown = "game"},
        {.path = "file/", .kind = Kind::unreachable, .error = ENOTDIR, .problem_path = "file"},
        {.path = "file/qel.ini", .kind = Kind::unreachable, .error = ENOTDIR, .problem_path = "file"},
        {.path = "missing/qel.ini", .kind = Kind::unreachable, .error = ENOENT, .problem_path = "missing"},
        // A file system that holds a link to nothing.
        {.path = "game/qel.ini",
         .kind = Kind::link_empty,
         .error = 0,
         .problem_path = "game/qel.ini",
         .last_name = "qel.ini",
         .shown = "game",
         .plan = {{.call = testing::Call::read_link, .at_most = 0}}},
    };
    for (const WalkRow& row : rows) {
        SCOPED_TRACE(row.path);
        const testing::FaultPlan plan(row.plan);
        os::PathWalk walk;
        FileProblem found = walk.start(row.path);
        ASSERT_FALSE(found);
        found = walk.to_last_name();
        EXPECT_EQ(static_cast<int>(found.kind), static_cast<int>(row.kind));
        EXPECT_EQ(found.error, row.error);
        EXPECT_EQ(found.path, row.problem_path);
        EXPECT_EQ(walk.last_name(), row.last_name);
        EXPECT_EQ(walk.shown_directory(), row.shown);
    }
}

// A link of /proc's tables of open files leads to the open file itself; its
// text is only a description of it, here the old name of a file removed
// since with " (deleted)" after it, the name of another file. The walk never
// goes on by that text: it refuses the name the link is met on.
TEST_F(PathWalk, NeverFollowsTheTextOfALinkToAnOpenFile) {
    std::ofstream("d") << "gamemode 1\n";
    std::ofstream("d (deleted)") << "gamemode 0\n";
    const int deleted = open("d", O_RDONLY);
    ASSERT_GE(deleted, 0);
    ASSERT_EQ(unlink("d"), 0);
    const int directory = open("game", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    const std::string pid = std::to_string(getpid());
    const std::string table = "/proc/" + pid + "/fd/";
    const std::string file = std::to_string(deleted);
    const std::string folder = std::to_string(directory);
    fs::create_symlink("/proc/self/fd/" + file, "game/to_file");
    const struct {
        std::string path;
        std::string problem_path;  // empty: the name itself
    } rows[] = {
        {table + file, ""},
        {"/proc/self/fd/" + file, table + file},
        {"/dev/fd/" + file, table + file},
        {"/proc/self/task/" + pid + "/fd/" + file, "/proc/" + pid + "/task/" + pid + "/fd/" + file},
        {"/proc/thread-self/fd/" + file, "/proc/" + pid + "/task/" + pid + "/fd/" + file},
        {"game/to_file", table + file},
        {"/proc/self/fd/" + folder + "/t", table + folder},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        os::PathWalk walk;
        ASSERT_FALSE(walk.start(row.path));
        const FileProblem found = walk.to_last_name();
        EXPECT_EQ(static_cast<int>(found.kind), static_cast<int>(Kind::open_file_link)) << walk.last_name();
        EXPECT_EQ(found.path, row.problem_path);
    }
    close(deleted);
    close(directory);
}

TEST_F(PathWalk, AWalkStartedAgainKnowsNothingOfTheLastOne) {
    os::PathWalk walk;
    // Each first walk stops half-way: on a name still to go, a shown
    // directory, a last name.
    for (const char* first : {"game/missing/qel.ini", "game/qel.ini", "game/"}) {
        SCOPED_TRACE(first);
        ASSERT_FALSE(walk.start(first));
        static_cast<void>(walk.to_last_name());
        ASSERT_FALSE(walk.start("file"));
        EXPECT_FALSE(walk.to_last_name());
        EXPECT_EQ(walk.last_name(), "file");
        EXPECT_EQ(walk.shown_directory(), "");
        ASSERT_FALSE(walk.start("game/"));
        EXPECT_EQ(static_cast<int>(walk.to_last_name().kind), static_cast<int>(Kind::is_directory));
        EXPECT_EQ(walk.last_name(), "") << "a directory has no last name";
        EXPECT_EQ(walk.shown_directory(), "game");
    }
}

TEST_F(PathWalk, NeverHandsOutAStandardDescriptorThatWasClosed) {
    for (const int standard : {0, 1, 2}) {
        // Nothing is printed while the standard descriptor is closed; the
        // checks come once it is back.
        const int saved = dup(standard);
        ASSERT_GE(saved, 0);
        close(standard);
        int opened = -1;
        bool still_closed = false;
        {
            const os::UniqueDescriptor file = os::open_at(AT_FDCWD, "file", O_RDONLY);
            opened = file.get();
            still_closed = fcntl(standard, F_GETFD) == -1 && errno == EBADF;
        }
        dup2(saved, standard);
        close(saved);
        SCOPED_TRACE(standard);
        EXPECT_GT(opened, 2);
        EXPECT_TRUE(still_closed) << "the file must not stand in for the closed stream";
    }
}

}  // namespace
}  // namespace qelini
