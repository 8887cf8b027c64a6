// The opening of the settings file with the lock put in by the test: a file
// system without locks is written unlocked, a held lock and a failing lock
// refuse, and the file is looked at again once locked.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "system/system.hpp"

namespace qelini {
namespace {

namespace fs = std::filesystem;

int lock_error = 0;
int failing_lock(int) {
    errno = lock_error;
    return -1;
}

// Another name for the file appears between the open and the lock.
int linking_lock(int descriptor) {
    EXPECT_EQ(link("qel.ini", "other-name"), 0);
    return os::lock_exclusively(descriptor);
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SettingsOpening : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qelini-opening-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(directory_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(directory_);
    }
    static void plant_old_settings() { std::ofstream("qel.ini") << "gamemode 0\n"; }

    fs::path directory_;
    fs::path previous_;
};

struct LockRow {
    const char* name;
    int error;
    const char* reason;  // empty: opened unlocked
};

TEST_F(SettingsOpening, LockFailures) {
    const LockRow rows[] = {
        {"no locks on this file system", ENOLCK, ""},
        {"locks not supported", EOPNOTSUPP, ""},
        {"locks not valid here", EINVAL, ""},
        {"held by another process", EWOULDBLOCK, "a lock is held on it by another process"},
        {"the lock itself fails", EIO, "cannot lock it: Input/output error"},
        {"out of memory for the lock", ENOMEM, "cannot lock it: Cannot allocate memory"},
    };
    for (const LockRow& row : rows) {
        SCOPED_TRACE(row.name);
        plant_old_settings();
        fs::remove("qel.ini.old");
        lock_error = row.error;
        const os::OpenedSettings opened = os::open_settings_file("qel.ini", failing_lock);
        EXPECT_EQ(opened.reason, row.reason);
        if (*row.reason == '\0') {
            ASSERT_GE(opened.descriptor, 0);
            close(opened.descriptor);
            EXPECT_EQ(slurp("qel.ini"), "") << "written unlocked, emptied first";
            EXPECT_EQ(slurp("qel.ini.old"), "gamemode 0\n");
        } else {
            EXPECT_EQ(opened.descriptor, -1);
            EXPECT_EQ(slurp("qel.ini"), "gamemode 0\n") << "a refused file is not emptied";
            EXPECT_FALSE(fs::exists("qel.ini.old"));
        }
    }
}

TEST_F(SettingsOpening, ARefusedLockRemovesTheFileTheRunCreated) {
    lock_error = EIO;
    const os::OpenedSettings opened = os::open_settings_file("qel.ini", failing_lock);
    EXPECT_EQ(opened.descriptor, -1);
    EXPECT_EQ(opened.reason, "cannot lock it: Input/output error");
    EXPECT_FALSE(fs::exists("qel.ini"));
}

TEST_F(SettingsOpening, TheFileIsLookedAtAgainOnceLocked) {
    plant_old_settings();
    const os::OpenedSettings opened = os::open_settings_file("qel.ini", linking_lock);
    EXPECT_EQ(opened.descriptor, -1);
    EXPECT_EQ(opened.reason, "it has 2 names (hard links); writing it would change the file under its other names too");
    EXPECT_EQ(slurp("qel.ini"), "gamemode 0\n");
}

}  // namespace
}  // namespace qelini
