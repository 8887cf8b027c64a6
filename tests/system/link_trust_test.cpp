// The link-trust rule on a small tree, the walk called directly: a link is
// followed only when it is the running user's or root's and lies in a
// directory that no other account can change (a sticky one counts as
// unchangeable), and a walk follows at most 40 links. Each row is a game
// directory whose qel.ini is a link to the tree's one file; giving a file to
// another account needs root.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fault_plan.hpp"
#include "settings/problem_text.hpp"
#include "system/group_membership_posix.hpp"
#include "system/path_walk_linux.hpp"
#include "temporary_directory.hpp"

namespace qelini {
namespace {

namespace fs = std::filesystem;
using os::DirectoryRisk;
using os::FileProblem;
using Kind = FileProblem::Kind;

// An account that is neither root nor the running one; it needs no name.
constexpr uid_t another_account = 65534;

void check_call(int result, const std::string& what) {
    if (result != 0) {
        throw std::runtime_error(what + ": " + std::strerror(errno));
    }
}

// A game directory `name` with the given mode and owner, whose qel.ini leads
// through `links` links (qel.ini itself the first) to ../target; the links
// belong to `link_owner`.
void make_game_directory(const std::string& name, mode_t mode, uid_t owner, uid_t link_owner, int links = 1) {
    const fs::path directory = name;
    fs::create_directory(directory);
    std::vector<fs::path> chain{directory / "qel.ini"};
    for (int i = 2; i <= links; ++i) {
        chain.push_back(directory / ("link" + std::to_string(i)));
    }
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const fs::path to = i + 1 < chain.size() ? chain[i + 1].filename() : fs::path("../target");
        fs::create_symlink(to, chain[i]);
        check_call(lchown(chain[i].c_str(), link_owner, static_cast<gid_t>(-1)), "lchown " + chain[i].string());
    }
    check_call(chmod(directory.c_str(), mode), "chmod " + name);
    check_call(chown(directory.c_str(), owner, static_cast<gid_t>(-1)), "chown " + name);
}

struct TrustRow {
    const char* directory;  // the game directory, made by the fixture
    Kind kind;              // none: followed to the target
    DirectoryRisk risk;
    unsigned long long owner;
    unsigned long long count;
    std::string shown_directory{};  // the verdict's directory field
    std::string reason{};           // as the admin reads it
};

class LinkTrust : public testing::InTemporaryDirectory {
protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "needs root: the tree holds files of another account";
        }
        InTemporaryDirectory::SetUp();
        std::ofstream("target") << "gamemode 0\n";
        const uid_t root = 0;
        make_game_directory("own", 0755, root, root);
        make_game_directory("owned_by_another", 0755, another_account, root);
        make_game_directory("group_writable", 0775, root, root);
        make_game_directory("everyone_writable", 0777, root, root);
        make_game_directory("sticky_everyone_writable", 01777, root, root);
        make_game_directory("link_of_another", 0755, root, another_account);
        make_game_directory("links_40", 0755, root, root, 40);
        make_game_directory("links_41", 0755, root, root, 41);
    }
    void TearDown() override {
        if (!previous_.empty()) {
            InTemporaryDirectory::TearDown();
        }
    }
};

TEST_F(LinkTrust, FollowsOnlyLinksNoOtherAccountCanChange) {
    const std::string not_followed = "; it is not followed";
    const std::string changeable = "it is a symbolic link in a directory that another user can change (";
    const TrustRow rows[] = {
        {.directory = "own", .kind = Kind::none, .risk = DirectoryRisk::none, .owner = 0, .count = 0},
        {.directory = "owned_by_another",
         .kind = Kind::link_in_changeable_directory,
         .risk = DirectoryRisk::owned_by_another_user,
         .owner = another_account,
         .count = 0,
         .shown_directory = "owned_by_another",
         .reason = changeable + "owned_by_another, owned by uid 65534)" + not_followed},
        {.directory = "group_writable",
         .kind = Kind::link_in_changeable_directory,
         .risk = DirectoryRisk::writable_by_its_group,
         .owner = 0,
         .count = 0,
         .shown_directory = "group_writable",
         .reason = changeable + "group_writable, writable by its group)" + not_followed},
        {.directory = "everyone_writable",
         .kind = Kind::link_in_changeable_directory,
         .risk = DirectoryRisk::writable_by_everyone,
         .owner = 0,
         .count = 0,
         .shown_directory = "everyone_writable",
         .reason = changeable + "everyone_writable, writable by every user)" + not_followed},
        // Nobody but the owner can remove or rename another's link there.
        {.directory = "sticky_everyone_writable",
         .kind = Kind::none,
         .risk = DirectoryRisk::none,
         .owner = 0,
         .count = 0},
        {.directory = "link_of_another",
         .kind = Kind::link_of_another_user,
         .risk = DirectoryRisk::none,
         .owner = another_account,
         .count = 0,
         .reason = "it is a symbolic link that belongs to another user (uid 65534)" + not_followed},
        {.directory = "links_40", .kind = Kind::none, .risk = DirectoryRisk::none, .owner = 0, .count = 0},
        {.directory = "links_41",
         .kind = Kind::too_many_links,
         .risk = DirectoryRisk::none,
         .owner = 0,
         .count = os::PathWalk::link_limit,
         .reason = "it leads through more than 40 symbolic links"},
    };
    struct stat target {};
    ASSERT_EQ(stat("target", &target), 0);
    for (const TrustRow& row : rows) {
        SCOPED_TRACE(row.directory);
        os::PathWalk walk;
        FileProblem found = walk.start(std::string(row.directory) + "/qel.ini");
        ASSERT_FALSE(found) << problem_text(found, "qel.ini");
        found = walk.to_last_name();
        EXPECT_EQ(static_cast<int>(found.kind), static_cast<int>(row.kind));
        EXPECT_EQ(static_cast<int>(found.risk), static_cast<int>(row.risk));
        EXPECT_EQ(found.owner, row.owner);
        EXPECT_EQ(found.count, row.count);
        EXPECT_EQ(found.directory, row.shown_directory);
        EXPECT_EQ(found.path, "") << "the link is the name itself";
        EXPECT_EQ(found.error, 0);
        EXPECT_EQ(problem_text(found, "qel.ini"), row.reason);
        if (row.kind == Kind::none) {
            // Followed: the walk stands at the tree's one file.
            EXPECT_EQ(walk.last_name(), "target");
            struct stat reached {};
            ASSERT_EQ(fstatat(walk.directory(), walk.last_name().c_str(), &reached, AT_SYMLINK_NOFOLLOW), 0);
            EXPECT_TRUE(os::same_file(reached, target));
        }
    }
}

// Who counts as a member of a group's directory: the account files' word,
// by the primary group or by name among the members; nothing else.
TEST(GroupMembership, IsWhatTheAccountFilesSay) {
    const std::string passwd =
        "root:x:0:0:root:/root:/bin/sh\n"
        "games:x:5:60:games:/usr/games:/usr/sbin/nologin\n"
        "alice:x:1001:1001::/home/alice:/bin/sh\n"
        "alias:x:1001:1001::/home/alice:/bin/sh\n"
        "broken:x:1002\n"
        "big:x:4294968297:60::/:/bin/sh\n"                             // 2^32 + 1001: no uid
        "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin";  // no line end at the end
    const std::string group =
        "games:x:60:\n"
        "crew:x:2000:bob,alias,carol\n"
        "alicex:x:2001:alicex\n"
        "bad:x:notanumber:alice\n"
        "trailing:x:3000x:alice,alias\n"
        "empty:x::alice,alias\n"
        "nogroup:x:65534:";
    const struct {
        const char* name;
        uid_t uid;
        gid_t gid;
        bool member;
    } rows[] = {
        {"the primary group", 5, 60, true},
        {"another account's primary group", 5, 1001, false},
        {"named among the members under another name of the same uid", 1001, 2000, true},
        {"a name that only begins like a member's", 1001, 2001, false},
        {"a group line whose number cannot be read is no group 0", 1001, 0, false},
        {"an account without a line", 3000, 2000, false},
        {"an account whose line has no group field", 1002, 1002, false},
        {"the last line without its line end", 65534, 65534, true},
        {"a number past what an account's number holds is no number", 1001, 60, false},
        {"a number with more after it is no number", 1001, 3000, false},
        {"an empty number is no group 0", 1001, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(os::member_by_account_files(passwd, group, row.uid, row.gid), row.member);
    }
    EXPECT_FALSE(os::member_by_account_files("", "crew:x:2000:bob\n", 1001, 2000)) << "no account, no name";
}

// The account files as the system has them, read through the call table: an
// interrupted read is made again; one that fails proves no membership.
// nobody's primary group is nogroup (65534) on the systems the tests run on.
TEST(GroupMembership, IsReadFromTheAccountFilesWhole) {
    ASSERT_TRUE(os::is_group_member(65534, 65534));
    {
        const testing::FaultPlan plan({{.call = testing::Call::read, .nth = 1, .error = EINTR}});
        EXPECT_TRUE(os::is_group_member(65534, 65534));
        EXPECT_TRUE(plan.every_fault_reached());
    }
    for (const int nth : {1, 2}) {
        SCOPED_TRACE(nth);
        const testing::FaultPlan plan({{.call = testing::Call::read, .nth = nth, .times = 0, .error = EIO}});
        EXPECT_FALSE(os::is_group_member(65534, 65534));
    }
    // Either file unreadable: /etc/passwd alone proves nothing either.
    for (const int nth : {1, 2}) {
        SCOPED_TRACE(nth);
        const testing::FaultPlan plan({{.call = testing::Call::open_for_reading, .nth = nth, .error = EACCES}});
        EXPECT_FALSE(os::is_group_member(65534, 65534));
        EXPECT_TRUE(plan.every_fault_reached());
    }
}

}  // namespace
}  // namespace qelini
