// qel.ini.old through the real binary: made from the bytes about to be
// emptied, replacing an older one, never through a link, with the old file's
// owner and mode; not made for an empty file; a copy that cannot be made is
// said and the run goes on as always.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "binary_run.hpp"
#include "file_bytes.hpp"
#include "sample_answers.hpp"

namespace qelini {
namespace {

namespace fs = std::filesystem;
using testing::BinaryRun;
using testing::RunOptions;
using testing::slurp;

const std::string answers = "1" + testing::later_answers;
const std::string records = "gamemode 1\n" + testing::later_records;
const std::string kept =
    "qelini: the old settings were kept in qel.ini.old (mv qel.ini.old qel.ini brings them back)\n";
const std::string not_kept = "qelini: the old settings could not be kept in qel.ini.old: ";

// The bytes of qel.ini.old and what it is, seen after the run.
struct Seen {
    std::string bytes;
    bool link = false;
    unsigned mode = 0;
    unsigned uid = 0;
    unsigned qel_ini_uid = 0;
};

Seen run_and_look(RunOptions options, BinaryRun& run) {
    Seen seen;
    options.inspect = [&seen](const fs::path& directory) {
        struct stat old_status {};
        struct stat settings_status {};
        if (lstat((directory / "qel.ini.old").c_str(), &old_status) == 0) {
            seen.link = S_ISLNK(old_status.st_mode);
            seen.mode = old_status.st_mode & 07777;
            seen.uid = old_status.st_uid;
            seen.bytes = S_ISREG(old_status.st_mode) ? slurp(directory / "qel.ini.old") : "";
        }
        if (stat((directory / "qel.ini").c_str(), &settings_status) == 0) {
            seen.qel_ini_uid = settings_status.st_uid;
        }
    };
    run = testing::run_binary(answers, options);
    return seen;
}

struct Row {
    const char* name;
    const char* setup;  // bash in the run directory
    bool unprivileged;  // run as nobody (when the tests run as root)
    const char* errors;
    const char* files;
    std::optional<std::string> old_settings;  // qel.ini.old afterwards, when a file
};

TEST(OldSettings, KeptReplacedLeftAloneOrSaidWhyNot) {
    const Row rows[] = {
        {"made from a file with bytes", "printf 'gamemode 0\\n' > qel.ini", false, kept.c_str(),
         "qel.ini\nqel.ini.old\n", "gamemode 0\n"},
        {"an older copy replaced", "printf 'gamemode 2\\n' > qel.ini; printf 'older\\n' > qel.ini.old", false,
         kept.c_str(), "qel.ini\nqel.ini.old\n", "gamemode 2\n"},
        {"none made for an empty file", ": > qel.ini; printf 'older\\n' > qel.ini.old", false, "",
         "qel.ini\nqel.ini.old\n", "older\n"},
        {"none made without a file", "printf 'older\\n' > qel.ini.old", false, "", "qel.ini\nqel.ini.old\n", "older\n"},
        {"bytes without a line end are kept too", "printf 'x' > qel.ini", false, kept.c_str(), "qel.ini\nqel.ini.old\n",
         "x"},
        {"a directory named qel.ini.old", "printf 'gamemode 0\\n' > qel.ini; mkdir qel.ini.old", false,
         "qelini: the old settings could not be kept in qel.ini.old: Is a directory; qel.ini is emptied all the "
         "same\n",
         "qel.ini\nqel.ini.old\n", std::nullopt},
        {"a directory nobody may write in", "printf 'gamemode 0\\n' > qel.ini; chmod a-w .", true,
         "qelini: the old settings could not be kept in qel.ini.old: Permission denied; qel.ini is emptied all the "
         "same\n",
         "qel.ini\n", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunOptions options;
        options.setup = row.setup;
        options.unprivileged = row.unprivileged;
        BinaryRun run;
        const Seen seen = run_and_look(options, run);
        EXPECT_EQ(run.status, 0) << "the copy never makes a run fail";
        EXPECT_EQ(run.settings, records);
        EXPECT_EQ(run.errors, row.errors);
        EXPECT_EQ(run.files, row.files) << "no temporary file is left behind";
        if (row.old_settings) {
            EXPECT_FALSE(seen.link);
            EXPECT_EQ(seen.bytes, *row.old_settings);
        }
    }
}

TEST(OldSettings, TheCopyHoldsTheOldBytes) {
    RunOptions options;
    options.setup = "printf 'gamemode 2\\nlagpeak 800\\n' > qel.ini; printf 'older\\n' > qel.ini.old";
    BinaryRun run;
    const Seen seen = run_and_look(options, run);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(seen.bytes, "gamemode 2\nlagpeak 800\n");
    EXPECT_FALSE(seen.link);
}

TEST(OldSettings, APlantedLinkIsReplacedNeverFollowed) {
    char target_pattern[] = "/tmp/qelini-old-target-XXXXXX";
    const int target = mkstemp(target_pattern);
    ASSERT_GE(target, 0);
    close(target);
    std::ofstream(target_pattern) << "precious\n";
    RunOptions options;
    options.setup = std::string("printf 'gamemode 0\\n' > qel.ini; ln -s '") + target_pattern + "' qel.ini.old";
    BinaryRun run;
    const Seen seen = run_and_look(options, run);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, kept);
    EXPECT_EQ(slurp(target_pattern), "precious\n") << "the link's target was written";
    EXPECT_FALSE(seen.link) << "qel.ini.old is a file of its own now";
    EXPECT_EQ(seen.bytes, "gamemode 0\n");
    fs::remove(target_pattern);
}

// Root runs in a directory another account owns, on that account's
// qel.ini: the copy belongs to that account, with the file's mode.
TEST(OldSettings, OwnerAndModeAreTheOldFile) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "keeping another account as owner needs the tests to run as root";
    }
    RunOptions options;
    options.setup_as_nobody = true;
    options.setup = "printf 'gamemode 0\\n' > qel.ini; chmod 640 qel.ini";
    BinaryRun run;
    Seen seen;
    try {
        seen = run_and_look(options, run);
    } catch (const testing::RunSkipped& skipped) {
        GTEST_SKIP() << skipped.what();
    }
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, kept);
    EXPECT_EQ(seen.bytes, "gamemode 0\n");
    EXPECT_EQ(seen.mode, 0640U);
    EXPECT_NE(seen.uid, 0U) << "the copy must not become root's";
    EXPECT_EQ(seen.uid, seen.qel_ini_uid) << "the copy has qel.ini's owner";
    EXPECT_NE(seen.qel_ini_uid, 0U) << "qel.ini stays the other account's";
}

}  // namespace
}  // namespace qelini
