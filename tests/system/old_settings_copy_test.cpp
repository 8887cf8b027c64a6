// The copy of the old settings under a failure at each of its calls, the
// calls put in by the test: whatever fails, the last complete settings are
// still in qel.ini.old as they were, the refusal says why, and no partly
// written copy ever has a name; a stop removes the copy being made and no
// other file.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "file_bytes.hpp"
#include "sample_answers.hpp"
#include "settings/old_settings.hpp"
#include "system/directory_files.hpp"
#include "system/settings_opening.hpp"
#include "system/signals.hpp"

namespace qelini {
namespace {

namespace fs = std::filesystem;
using testing::put;
using testing::slurp;

const std::string complete = "gamemode 2\n" + testing::later_records;
const std::string older = "gamemode 1\n" + testing::later_records;
const std::string another_s = "another program's file\n";
const std::string kept_note =
    "the old settings were kept in qel.ini.old in DIR (mv qel.ini.old qel.ini brings them back)";

std::string refusal(const std::string& reason) {
    return "what it holds cannot be kept in qel.ini.old (" + reason +
           "), so it is left as it was; free some space, move what is in the way of qel.ini.old, or keep qel.ini "
           "elsewhere and empty it (: > qel.ini) to go on";
}

// The name a copy of this process's own takes at its `attempt`.
std::string own_name(unsigned attempt) {
    return ".qel.ini.old." + std::to_string(getpid()) + "." + std::to_string(attempt);
}

std::string listing() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
        names.insert(entry.path().filename().string());
    }
    std::string text;
    for (const std::string& name : names) {
        text += name + "\n";
    }
    return text;
}

// Which call fails, and with which errno (0: it works).
struct CopyPlan {
    int unnamed = 0;
    int link = 0;
    int create = 0;
    int write = 0;  // after the first 10 bytes went through
    int owner = 0;
    int sync = 0;
    int close = 0;
    int rename = 0;
    bool stop_while_writing = false;  // SIGTERM at the first write
};

CopyPlan plan;
int write_calls = 0;
std::string listed_while_writing;
std::string old_while_writing;

int planned_unnamed(const os::Directory& directory, os::UniqueDescriptor& file) {
    return plan.unnamed != 0 ? plan.unnamed : os::create_unnamed_file(directory, file);
}
int planned_link(int descriptor, const os::Directory& directory, const std::string& name) {
    return plan.link != 0 ? plan.link : os::link_unnamed_file(descriptor, directory, name);
}
int planned_create(const os::Directory& directory, const std::string& name, os::UniqueDescriptor& file) {
    return plan.create != 0 ? plan.create : os::create_new_file(directory, name, file);
}
long planned_write(int descriptor, const char* bytes, std::size_t size) {
    if (++write_calls == 1) {
        listed_while_writing = listing();
        old_while_writing = slurp("qel.ini.old");
        if (plan.stop_while_writing) {
            raise(SIGTERM);
        }
        return os::write(descriptor, bytes, std::min<std::size_t>(size, 10));
    }
    if (plan.write != 0) {
        errno = plan.write;
        return -1;
    }
    return os::write(descriptor, bytes, size);
}
int planned_owner(int descriptor, const os::FileFacts& facts) {
    return plan.owner != 0 ? plan.owner : os::give_owner_and_mode(descriptor, facts);
}
int planned_sync(int descriptor) { return plan.sync != 0 ? plan.sync : os::sync_file(descriptor); }
// A failing close has closed the descriptor all the same.
int planned_close(int descriptor) {
    const int closed = os::close(descriptor);
    if (plan.close != 0) {
        errno = plan.close;
        return -1;
    }
    return closed;
}
int planned_rename(const os::Directory& directory, const std::string& from, const std::string& to) {
    return plan.rename != 0 ? plan.rename : os::rename_replacing(directory, from, to);
}

os::CopyCalls planned_calls() {
    os::CopyCalls calls;
    calls.create_unnamed_file = planned_unnamed;
    calls.link_unnamed_file = planned_link;
    calls.create_new_file = planned_create;
    calls.write = planned_write;
    calls.give_owner_and_mode = planned_owner;
    calls.sync_file = planned_sync;
    calls.close = planned_close;
    calls.rename_replacing = planned_rename;
    return calls;
}

// A directory holding complete settings in qel.ini and the copy of an
// earlier run in qel.ini.old.
class OldSettingsCopy : public ::testing::Test {
protected:
    void SetUp() override { enter(); }
    void TearDown() override { leave(); }
    // A fresh directory for each row of a table.
    void enter() {
        char pattern[] = "/tmp/qelini-copy-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(directory_);
        put("qel.ini", complete);
        chmod("qel.ini", 0640);
        put("qel.ini.old", older);
    }
    void leave() {
        opened_ = {};
        if (!directory_.empty()) {
            fs::current_path(previous_);
            fs::remove_all(directory_);
            directory_.clear();
        }
    }
    // The opened file stays open, as in a run, until the row is left.
    KeptSettings keep(const CopyPlan& row) {
        plan = row;
        write_calls = 0;
        listed_while_writing.clear();
        old_while_writing.clear();
        opened_ = os::open_settings_file("qel.ini");
        EXPECT_TRUE(opened_.file) << "the fixture's qel.ini opens";
        return keep_old_settings(opened_, "DIR", planned_calls());
    }

    fs::path directory_;
    fs::path previous_;
    os::OpenedSettingsFile opened_;
};

struct CopyRow {
    const char* name;
    CopyPlan plan;
    const char* reason;                 // the refusal's reason; empty: kept
    bool planted = false;               // another's file under the run's first name
    bool unnamed_while_written = true;  // nothing new named while it is written
};

TEST_F(OldSettingsCopy, AFailureAtAnyStepLeavesTheOldCopyAndSaysWhy) {
    const CopyRow rows[] = {
        {"kept: an unnamed file linked in", {}, ""},
        {"no unnamed files here: kept through a name of the run's own", {.unnamed = EOPNOTSUPP}, "", false, false},
        {"the unnamed file cannot be linked: kept through a name", {.link = EPERM}, ""},
        {"the run's first name taken by another: linked under the next", {}, "", true},
        {"the run's first name taken by another: created under the next", {.unnamed = EOPNOTSUPP}, "", true, false},
        {"no name can be created", {.unnamed = EOPNOTSUPP, .create = EPERM}, "Operation not permitted", false, false},
        {"the disk fills while the unnamed copy is written", {.write = ENOSPC}, "No space left on device"},
        {"the disk fills while the named copy is written",
         {.unnamed = EOPNOTSUPP, .write = ENOSPC},
         "No space left on device",
         false,
         false},
        {"the owner cannot be given", {.owner = EPERM}, "Operation not permitted"},
        {"the copy cannot be synced", {.sync = EIO}, "Input/output error"},
        {"the copy's close fails", {.close = EIO}, "Input/output error"},
        {"the copy's close is interrupted: the copy is closed all the same", {.close = EINTR}, ""},
        {"the copy's close fails, named",
         {.unnamed = EOPNOTSUPP, .close = EDQUOT},
         "Disk quota exceeded",
         false,
         false},
        {"the rename over qel.ini.old fails", {.rename = EBUSY}, "Device or resource busy"},
        {"the rename over qel.ini.old fails, named",
         {.unnamed = EOPNOTSUPP, .rename = EBUSY},
         "Device or resource busy",
         false,
         false},
    };
    for (const CopyRow& row : rows) {
        SCOPED_TRACE(row.name);
        leave();
        enter();
        if (row.planted) {
            put(own_name(0), another_s);
        }
        const std::string before = listing();
        const KeptSettings kept = keep(row.plan);
        const bool refused = *row.reason != '\0';
        EXPECT_EQ(kept.refusal, refused ? refusal(row.reason) : "");
        if (refused) {
            EXPECT_TRUE(kept.notes.empty());
            EXPECT_EQ(slurp("qel.ini.old"), older) << "the last complete settings are lost";
        } else {
            EXPECT_EQ(kept.notes, std::vector<std::string>{kept_note});
            EXPECT_EQ(slurp("qel.ini.old"), complete);
            struct stat copy {};
            ASSERT_EQ(stat("qel.ini.old", &copy), 0);
            EXPECT_EQ(copy.st_mode & 07777, 0640U) << "the copy has qel.ini's mode";
        }
        EXPECT_EQ(listing(), before) << "no temporary copy is left behind";
        EXPECT_EQ(slurp("qel.ini"), complete);
        if (write_calls > 0) {
            EXPECT_EQ(old_while_writing, older) << "a copy being written is never qel.ini.old";
        }
        if (row.unnamed_while_written) {
            EXPECT_GE(write_calls, 1) << "the copy was written";
            EXPECT_EQ(listed_while_writing, before) << "a copy being written has no name";
        }
        if (row.planted) {
            EXPECT_EQ(slurp(own_name(0)), another_s) << "another's file was written over";
        }
    }
}

// The file found at the opening is replaced before it is read: what the new
// file holds is not taken for the settings.
TEST_F(OldSettingsCopy, AFileSwappedInBeforeTheReadIsNotKept) {
    const os::OpenedSettingsFile opened = os::open_settings_file("qel.ini");
    ASSERT_TRUE(opened.file);
    put("swapped-in", "gamemode 0\n" + testing::later_records);
    ASSERT_EQ(rename("swapped-in", "qel.ini"), 0);
    const KeptSettings kept = keep_old_settings(opened, "DIR");
    EXPECT_EQ(kept.refusal,
              "what it holds cannot be read to be kept (Stale file handle), so it is not emptied; keep qel.ini "
              "elsewhere and empty it (: > qel.ini) to go on");
    EXPECT_EQ(slurp("qel.ini.old"), older);
}

TEST_F(OldSettingsCopy, AReadThatFailsSaysWhy) {
    const int directory = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    char bytes[16];
    std::size_t got = 99;
    EXPECT_EQ(os::read_at(directory, bytes, sizeof bytes, 0, got), EISDIR);
    close(directory);
}

// An account without the power to link any open file (not the account that
// made the file, as the opening's checks may leave it) names the unnamed
// copy through /proc.
TEST_F(OldSettingsCopy, AnUnnamedCopyIsNamedByAnAccountWithoutPowers) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "taking another account needs the tests to run as root";
    }
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(chmod(".", 0777), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        os::Directory here{os::UniqueDescriptor(open(".", O_RDONLY | O_DIRECTORY))};
        os::UniqueDescriptor copy;
        if (os::create_unnamed_file(here, copy) != 0 || os::write_all(copy.get(), "bytes", 5, os::write) != 0 ||
            fchown(copy.get(), nobody->pw_uid, nobody->pw_gid) != 0 || setgroups(0, nullptr) != 0 ||
            setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) != 0 ||
            setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0) {
            _exit(100);
        }
        _exit(os::link_unnamed_file(copy.get(), here, "named"));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "the child could not be set up";
    EXPECT_EQ(WEXITSTATUS(status), 0) << std::strerror(WEXITSTATUS(status));
    EXPECT_EQ(slurp("named"), "bytes");
}

// In a child process that stops itself with SIGTERM at the moment the row
// names; the run's handler removes what is the run's own on the way out.
struct StopRow {
    const char* name;
    CopyPlan plan;
    bool after_the_copy;  // the stop comes once the copy is done
    const char* old_settings;
};

TEST_F(OldSettingsCopy, AStopRemovesTheCopyBeingMadeAndNothingElse) {
    const StopRow rows[] = {
        {"while the named copy is written", {.unnamed = EOPNOTSUPP, .stop_while_writing = true}, false, older.c_str()},
        {"while the unnamed copy is written", {.stop_while_writing = true}, false, older.c_str()},
        {"after a copy was refused", {.rename = EBUSY}, true, older.c_str()},
        {"after a named copy was refused", {.unnamed = EOPNOTSUPP, .rename = EBUSY}, true, older.c_str()},
        {"after the copy was kept", {}, true, complete.c_str()},
        {"after the named copy was kept", {.unnamed = EOPNOTSUPP}, true, complete.c_str()},
    };
    for (const StopRow& row : rows) {
        SCOPED_TRACE(row.name);
        leave();
        enter();
        const std::string before = listing();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            os::prepare_signals();
            keep(row.plan);
            if (row.after_the_copy) {
                // Another program takes the name the copy went through.
                put(own_name(0), another_s);
                raise(SIGTERM);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
        EXPECT_EQ(slurp("qel.ini.old"), row.old_settings);
        EXPECT_EQ(slurp("qel.ini"), complete);
        if (row.after_the_copy) {
            const std::string planted_name = ".qel.ini.old." + std::to_string(child) + ".0";
            EXPECT_EQ(slurp(planted_name), another_s) << "another's file was removed";
            fs::remove(planted_name);
        }
        EXPECT_EQ(listing(), before) << "the copy being made was left behind";
    }
}

}  // namespace
}  // namespace qelini
