// The copy of the old settings under a failure at each of its calls, the
// calls put in by the test: whatever fails, the last complete settings are
// still in qel.ini.old as they were, the refusal says why, and no partly
// written copy ever has a name; a stop removes the copy being made and no
// other file.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fault_plan.hpp"
#include "file_bytes.hpp"
#include "sample_answers.hpp"
#include "settings/old_settings.hpp"
#include "system/descriptors.hpp"
#include "system/directory_files.hpp"
#include "system/settings_opening.hpp"
#include "system/signals.hpp"
#include "system/system_calls.hpp"
#include "temporary_directory.hpp"

namespace qelini {
namespace {

namespace fs = std::filesystem;
using testing::Call;
using testing::Fault;
using testing::FaultPlan;
using testing::put;
using testing::slurp;

const std::string complete = "gamemode 2\n" + testing::later_records;
const std::string older = "gamemode 1\n" + testing::later_records;
const std::string another_s = "another program's file\n";
const std::string kept_note =
    "the old settings were kept in qel.ini.old in DIR (mv qel.ini.old qel.ini brings them back; qelini --diff shows "
    "what changed)";

std::string refusal(const std::string& reason) {
    return "what it holds cannot be kept in qel.ini.old (" + reason +
           "), so it is left as it was; free some space, move what is in the way of qel.ini.old, or keep qel.ini "
           "elsewhere and empty it (: > qel.ini) to go on";
}

// The name a copy of this process's own takes at its `attempt`.
std::string own_name(unsigned attempt) {
    return ".qel.ini.old." + std::to_string(getpid()) + "." + std::to_string(attempt);
}

// A row's reason when every name the run tries is taken: the refusal names them.
constexpr const char* all_names_taken = "all names taken";
std::string names_taken_refusal() {
    return "what it holds cannot be kept in qel.ini.old: the names its copy is made under first (" + own_name(0) +
           " to " + own_name(99) +
           ") are all taken, so it is left as it was; remove them, or keep qel.ini elsewhere and empty it (: > "
           "qel.ini) to go on";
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

std::string listed_while_writing;
std::string old_while_writing;

// What the directory holds while the copy is written.
void note_while_writing() {
    listed_while_writing = listing();
    old_while_writing = slurp("qel.ini.old");
}
void stop_while_writing() {
    note_while_writing();
    raise(SIGTERM);
}

// The copy's first write goes through after 10 bytes; the faults of a row
// come on top of it.
std::vector<Fault> with_first_write(std::vector<Fault> faults, void (*at_first_write)() = note_while_writing) {
    faults.push_back({.call = Call::write, .nth = 1, .at_most = 10, .before = at_first_write});
    return faults;
}

// The writes after the first fail with `error`.
Fault writes_fail(int error) { return {.call = Call::write, .nth = 2, .times = 0, .error = error}; }
const Fault no_unnamed_files{.call = Call::create_unnamed, .error = EOPNOTSUPP};
// The close of the copy, made unnamed or named.
std::vector<Fault> copy_close_fails(int error) {
    return {{.call = Call::close, .of = Call::create_unnamed, .error = error},
            {.call = Call::close, .of = Call::create, .error = error}};
}
std::vector<Fault> joined(std::vector<Fault> faults, const std::vector<Fault>& more) {
    faults.insert(faults.end(), more.begin(), more.end());
    return faults;
}

// A directory holding complete settings in qel.ini and the copy of an
// earlier run in qel.ini.old.
class OldSettingsCopy : public ::testing::Test {
protected:
    void SetUp() override { enter(); }
    void TearDown() override { leave(); }
    // A fresh directory for each row of a table.
    void enter() {
        directory_ = std::make_unique<testing::TemporaryDirectory>("qelini-copy");
        previous_ = fs::current_path();
        fs::current_path(directory_->path());
        put("qel.ini", complete);
        chmod("qel.ini", 0640);
        put("qel.ini.old", older);
    }
    void leave() {
        opened_ = {};
        if (directory_) {
            fs::current_path(previous_);
            directory_.reset();
        }
    }
    // The opened file stays open, as in a run, until the row is left.
    // `opening`: the faults of the opening before it.
    KeptSettings keep(const std::vector<Fault>& faults, const std::vector<Fault>& opening = {}) {
        listed_while_writing.clear();
        old_while_writing.clear();
        {
            const FaultPlan planned(opening);
            opened_ = os::open_settings_file("qel.ini");
        }
        EXPECT_TRUE(opened_.file) << "the fixture's qel.ini opens";
        const FaultPlan plan(faults);
        KeptSettings kept = keep_old_settings(opened_, "DIR");
        writes_ = plan.made(Call::write);
        reached_ = plan.every_fault_reached();
        faults_reached_ = plan.faults_reached();
        return kept;
    }

    std::unique_ptr<testing::TemporaryDirectory> directory_;
    fs::path previous_;
    os::OpenedSettingsFile opened_;
    int writes_ = 0;
    bool reached_ = false;    // every fault of the plan met a call
    int faults_reached_ = 0;  // how many did
};

struct CopyRow {
    const char* name;
    std::vector<Fault> plan;
    const char* reason;  // the refusal's reason; empty: kept
    // Another's files under the run's own names, from the name of this
    // attempt to the one before that attempt.
    unsigned planted_from = 0;
    unsigned planted_to = 0;
    bool unnamed_while_written = true;  // nothing new named while it is written
};

// The names a run tries for its copy are the ones the next run takes for the
// copies of killed runs: .0 to .99 (a killed run's .100 is left alone, as the
// tests of the stale copies in tests/robustness/old_settings_test.cpp show).
constexpr unsigned names_of_a_run = 100;

TEST_F(OldSettingsCopy, AFailureAtAnyStepLeavesTheOldCopyAndSaysWhy) {
    const CopyRow rows[] = {
        {.name = "kept: an unnamed file linked in", .plan = {}, .reason = ""},
        {.name = "no unnamed files here: kept through a name of the run's own",
         .plan = {no_unnamed_files},
         .reason = "",
         .unnamed_while_written = false},
        {.name = "the unnamed file cannot be linked: kept through a name",
         .plan = {{.call = Call::link, .error = EPERM}},
         .reason = ""},
        {.name = "the run's first name taken by another: linked under the next",
         .plan = {},
         .reason = "",
         .planted_to = 1},
        {.name = "the run's first name taken by another: created under the next",
         .plan = {no_unnamed_files},
         .reason = "",
         .planted_to = 1,
         .unnamed_while_written = false},
        {.name = "every name but the first taken: linked under the first",
         .plan = {},
         .reason = "",
         .planted_from = 1,
         .planted_to = names_of_a_run},
        {.name = "every name but the last taken: linked under the last",
         .plan = {},
         .reason = "",
         .planted_to = names_of_a_run - 1},
        {.name = "every name of the run's taken", .plan = {}, .reason = all_names_taken, .planted_to = names_of_a_run},
        {.name = "every name of the run's taken, named",
         .plan = {no_unnamed_files},
         .reason = all_names_taken,
         .planted_to = names_of_a_run,
         .unnamed_while_written = false},
        {.name = "no name can be created",
         .plan = {no_unnamed_files, {.call = Call::create, .error = EPERM}},
         .reason = "Operation not permitted",
         .unnamed_while_written = false},
        {.name = "the disk fills while the unnamed copy is written",
         .plan = {writes_fail(ENOSPC)},
         .reason = "No space left on device"},
        {.name = "the disk fills while the named copy is written",
         .plan = {no_unnamed_files, writes_fail(ENOSPC)},
         .reason = "No space left on device",
         .unnamed_while_written = false},
        {.name = "the owner cannot be given",
         .plan = {{.call = Call::chown, .error = EPERM}, {.call = Call::chmod, .error = EPERM}},
         .reason = "Operation not permitted"},
        {.name = "the copy cannot be synced",
         .plan = {{.call = Call::sync, .nth = 1, .error = EIO}},
         .reason = "Input/output error"},
        {.name = "the copy's close fails", .plan = copy_close_fails(EIO), .reason = "Input/output error"},
        {.name = "the copy's close fails without saying why",
         .plan = copy_close_fails(testing::errno_untouched),
         .reason = "Input/output error"},
        {.name = "the copy's close is interrupted: the copy is closed all the same",
         .plan = copy_close_fails(EINTR),
         .reason = ""},
        {.name = "the copy's close fails, named",
         .plan = joined({no_unnamed_files}, copy_close_fails(EDQUOT)),
         .reason = "Disk quota exceeded",
         .unnamed_while_written = false},
        {.name = "the rename over qel.ini.old fails",
         .plan = {{.call = Call::rename, .error = EBUSY}},
         .reason = "Device or resource busy"},
        {.name = "the rename over qel.ini.old fails, named",
         .plan = {no_unnamed_files, {.call = Call::rename, .error = EBUSY}},
         .reason = "Device or resource busy",
         .unnamed_while_written = false},
    };
    for (const CopyRow& row : rows) {
        SCOPED_TRACE(row.name);
        leave();
        enter();
        for (unsigned attempt = row.planted_from; attempt < row.planted_to; ++attempt) {
            put(own_name(attempt), another_s);
        }
        const std::string before = listing();
        const KeptSettings kept = keep(with_first_write(row.plan));
        // The faults of a row are ways one step can fail: one of them at least
        // meets its call (the first write's is the fixture's).
        EXPECT_GE(faults_reached_ - (writes_ > 0 ? 1 : 0), row.plan.empty() ? 0 : 1) << "the row's faults met no call";
        const bool refused = *row.reason != '\0';
        EXPECT_EQ(kept.refusal, !refused                                     ? ""
                                : std::string(row.reason) == all_names_taken ? names_taken_refusal()
                                                                             : refusal(row.reason));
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
        if (writes_ > 0) {
            EXPECT_EQ(old_while_writing, older) << "a copy being written is never qel.ini.old";
        }
        if (row.unnamed_while_written) {
            EXPECT_GE(writes_, 1) << "the copy was written";
            EXPECT_EQ(listed_while_writing, before) << "a copy being written has no name";
        }
        for (unsigned attempt = row.planted_from; attempt < row.planted_to; ++attempt) {
            EXPECT_EQ(slurp(own_name(attempt)), another_s) << "another's file was written over";
        }
    }
}

// The directory's sync after the copy: a failure is a note, the copy kept.
TEST_F(OldSettingsCopy, ADirectoryThatCannotBeSyncedIsANote) {
    const struct {
        const char* name;
        std::vector<Fault> plan;
        const char* reason;
    } rows[] = {
        {"the directory cannot be opened to be synced",
         {{.call = Call::open_to_sync, .error = EACCES}},
         "Permission denied"},
        {"the directory's sync fails", {{.call = Call::sync, .nth = 2, .error = EIO}}, "Input/output error"},
        {"the directory's sync fails after a named copy",
         {no_unnamed_files, {.call = Call::sync, .nth = 2, .error = EIO}},
         "Input/output error"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        leave();
        enter();
        const KeptSettings kept = keep(row.plan);
        EXPECT_TRUE(reached_);
        EXPECT_EQ(kept.refusal, "");
        const std::string note = "the directory of qel.ini.old, DIR, could not be synced (" + std::string(row.reason) +
                                 "); the copy is whole, but a crash now could lose its name";
        EXPECT_EQ(kept.notes, (std::vector<std::string>{kept_note, note}));
        EXPECT_EQ(slurp("qel.ini.old"), complete);
    }
}

// The run's first name taken by another: the unnamed copy is linked under
// the next name; no copy is made again under a name (which here could not
// be created).
TEST_F(OldSettingsCopy, ATakenNameIsPassedByTheLinkNotByACopyMadeAgain) {
    leave();
    enter();
    put(own_name(0), another_s);
    const KeptSettings kept = keep({{.call = Call::create, .error = EIO}});
    EXPECT_EQ(kept.refusal, "");
    EXPECT_EQ(kept.notes, std::vector<std::string>{kept_note});
    EXPECT_EQ(slurp("qel.ini.old"), complete);
    EXPECT_EQ(slurp(own_name(0)), another_s);
}

// The temporary copy a killed run left: removed before the copy is made,
// with a note first; a listing or a removal that fails leaves it, says
// nothing, and the copy is made all the same. A run that holds no lock (a
// file system without locks) cannot tell a killed run's copy from one that
// another run is making, and leaves it.
TEST_F(OldSettingsCopy, AKilledRunsTemporaryCopyIsRemovedFirst) {
    const pid_t gone = fork();
    if (gone == 0) {
        _exit(0);
    }
    waitpid(gone, nullptr, 0);
    const std::string stale = ".qel.ini.old." + std::to_string(gone) + ".0";
    const std::string removed_note =
        "removed " + stale + " in DIR, left by runs that were killed while they copied qel.ini";
    const struct {
        const char* name;
        std::vector<Fault> plan;
        bool removed;
        std::vector<Fault> opening = {};
    } rows[] = {
        {"removed", {}, true},
        {"the directory cannot be listed", {{.call = Call::open_to_sync, .nth = 1, .error = EMFILE}}, false},
        {"the directory cannot be read", {{.call = Call::list, .nth = 1, .error = EIO}}, false},
        {"the removal fails", {{.call = Call::unlink, .nth = 1, .error = EACCES}}, false},
        {"no locks on this file system", {}, false, {{.call = Call::lock, .nth = 1, .error = ENOLCK}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        leave();
        enter();
        put(stale, "left over\n");
        const KeptSettings kept = keep(row.plan, row.opening);
        EXPECT_TRUE(reached_);
        EXPECT_EQ(kept.refusal, "");
        EXPECT_EQ(fs::exists(stale), !row.removed);
        const std::vector<std::string> notes =
            row.removed ? std::vector<std::string>{removed_note, kept_note} : std::vector<std::string>{kept_note};
        EXPECT_EQ(kept.notes, notes);
        EXPECT_EQ(slurp("qel.ini.old"), complete);
    }
}

// The old file read to be kept: a failure, or a file that grew past any
// settings file's size meanwhile, leaves it as it was.
void grow_past_the_limit() { std::ofstream("qel.ini", std::ios::app) << std::string(1024 * 1024, 'x'); }

TEST_F(OldSettingsCopy, AnOldFileThatCannotBeReadIsLeftAsItWas) {
    const std::string ways_on = ", so it is not emptied; keep qel.ini elsewhere and empty it (: > qel.ini) to go on";
    const struct {
        const char* name;
        std::vector<Fault> plan;
        std::string refusal;
    } rows[] = {
        {"it cannot be opened for reading",
         {{.call = Call::open_for_reading, .error = EACCES}},
         "what it holds cannot be read to be kept (Permission denied)" + ways_on},
        {"a read fails",
         {{.call = Call::pread, .nth = 1, .error = EIO}},
         "what it holds cannot be read to be kept "
         "(Input/output error)" +
             ways_on},
        {"a read fails without saying why",
         {{.call = Call::pread, .nth = 1, .error = testing::errno_untouched}},
         "what it holds cannot be read to be kept (Input/output error)" + ways_on},
        {"it cannot be looked at once it is open for reading",
         {{.call = Call::status, .of = Call::open_for_reading, .error = EIO}},
         "what it holds cannot be read to be kept (Input/output error)" + ways_on},
        {"it grows while it is read",
         {{.call = Call::pread, .nth = 1, .before = grow_past_the_limit}},
         "it grew past 1048576 bytes while it was being kept, more than any settings file" + ways_on},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        leave();
        enter();
        const std::string before = listing();
        const KeptSettings kept = keep(row.plan);
        EXPECT_TRUE(reached_);
        EXPECT_EQ(kept.refusal, row.refusal);
        EXPECT_TRUE(kept.notes.empty());
        EXPECT_EQ(slurp("qel.ini.old"), older);
        EXPECT_EQ(listing(), before);
    }
}

// The file found at the opening is replaced before it is read: what the new
// file holds is not taken for the settings. The file the run holds is read
// again through /proc, whatever the name leads to; without /proc the name
// is read only while it leads to that file, and the refusal says so.
TEST_F(OldSettingsCopy, AFileSwappedInBeforeTheReadIsNotKept) {
    const std::string held = slurp("qel.ini");
    const std::string swapped_in = "gamemode 0\n" + testing::later_records;
    for (const bool without_proc : {false, true}) {
        SCOPED_TRACE(without_proc ? "without /proc" : "through /proc");
        leave();
        enter();
        const os::OpenedSettingsFile opened = os::open_settings_file("qel.ini");
        ASSERT_TRUE(opened.file);
        put("swapped-in", swapped_in);
        ASSERT_EQ(rename("swapped-in", "qel.ini"), 0);
        // The name, then the file held through /proc, which is not there.
        const FaultPlan plan(without_proc
                                 ? std::vector<Fault>{{.call = Call::open_for_reading, .nth = 2, .error = ENOENT}}
                                 : std::vector<Fault>{});
        const KeptSettings kept = keep_old_settings(opened, "DIR");
        EXPECT_EQ(kept.refusal, without_proc ? "qel.ini no longer led to the file the run had opened, so nothing "
                                               "was emptied; run again"
                                             : "");
        EXPECT_EQ(slurp("qel.ini.old"), without_proc ? older : held);
        EXPECT_EQ(slurp("qel.ini"), swapped_in);
    }
}

TEST_F(OldSettingsCopy, AReadThatFailsSaysWhy) {
    const int directory = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    char bytes[16];
    std::size_t got = 99;
    EXPECT_EQ(os::read_at(directory, bytes, sizeof bytes, 0, got), EISDIR);
    close(directory);
}

// The listing of a directory: its names, never "." and "..", and the
// descriptor it reads through closed again, so the read of the old settings
// and the copy that come after it have the descriptors a run spares; a
// second listing reads the names from the start again, and the directory's
// sync leaves no descriptor either.
TEST_F(OldSettingsCopy, TheNamesInADirectoryAreListedAndItsDescriptorClosed) {
    put(".hidden", "x");
    const os::Directory here{os::UniqueDescriptor(open(".", O_PATH | O_DIRECTORY))};
    ASSERT_TRUE(here.descriptor);
    const auto free_descriptor = [] {
        const int free = open("/dev/null", O_RDONLY);
        close(free);
        return free;
    };
    const int free_before = free_descriptor();
    ASSERT_GE(free_before, 0);
    const std::set<std::string> expected{".hidden", "qel.ini", "qel.ini.old"};
    for (int listing = 1; listing <= 2; ++listing) {
        SCOPED_TRACE(listing);
        std::vector<std::string> names;
        ASSERT_EQ(os::names_in(here, names), 0);
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
        EXPECT_EQ(names.size(), 3U);
        EXPECT_EQ(free_descriptor(), free_before) << "the listing left a descriptor open";
    }
    EXPECT_EQ(os::sync_directory(here), 0);
    EXPECT_EQ(free_descriptor(), free_before) << "the sync left a descriptor open";
}

// A directory whose names take many reads is listed whole.
TEST_F(OldSettingsCopy, ALongListingIsReadWhole) {
    std::set<std::string> expected{"qel.ini", "qel.ini.old"};
    for (int i = 0; i < 300; ++i) {
        const std::string name = "server-" + std::to_string(i) + std::string(40, 'x');
        put(name, "");
        expected.insert(name);
    }
    const os::Directory here{os::UniqueDescriptor(open(".", O_PATH | O_DIRECTORY))};
    std::vector<std::string> names{"a name from before"};
    ASSERT_EQ(os::names_in(here, names), 0);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    EXPECT_EQ(names.size(), expected.size());
}

// What the kernel's reads of a directory return, one entry a read: records
// as they come, or a failure (the errno).
struct ListingRead {
    std::string records;
    int error = 0;
};
std::vector<ListingRead> listing_reads;
std::size_t listing_read_count = 0;

std::size_t listing_ends_read = 0;

long scripted_listing(int, char* records, std::size_t size) {
    if (listing_read_count == listing_reads.size()) {
        // The end, as often as it is asked for; a listing that asks again
        // and again after it is stopped with a failure of its own.
        if (++listing_ends_read > 3) {
            errno = ELOOP;
            return -1;
        }
        return 0;
    }
    const ListingRead& read = listing_reads[listing_read_count++];
    if (read.error != 0) {
        errno = read.error;
        return -1;
    }
    const std::size_t n = std::min(size, read.records.size());
    std::memcpy(records, read.records.data(), n);
    return static_cast<long>(n);  // errno as it was, as the kernel leaves it
}

// One record as the kernel lays it out, `length` in its length field (-1:
// the length it takes).
std::string record(const std::string& name, int length = -1) {
    constexpr std::size_t name_at = offsetof(struct dirent64, d_name);
    const std::size_t taken = (name_at + name.size() + 1 + 7) / 8 * 8;
    std::string bytes(taken, '\0');
    const auto field = static_cast<unsigned short>(length >= 0 ? static_cast<std::size_t>(length) : taken);
    std::memcpy(bytes.data() + offsetof(struct dirent64, d_reclen), &field, sizeof field);
    std::memcpy(bytes.data() + name_at, name.data(), name.size());
    return bytes;
}

// A record whose name runs to its end without a terminating zero.
std::string record_without_end(const std::string& name) {
    std::string bytes = record(name);
    const std::size_t length = offsetof(struct dirent64, d_name) + name.size();
    bytes.resize(length);
    const auto field = static_cast<unsigned short>(length);
    std::memcpy(bytes.data() + offsetof(struct dirent64, d_reclen), &field, sizeof field);
    return bytes;
}

// Records that do not fit where the kernel put them end the listing with
// EIO, never in a loop or a read past them; an interrupted read is made
// again, and a failure after the first read is the listing's.
TEST_F(OldSettingsCopy, TheListingTakesEveryRecordAndRefusesOnesThatDoNotFit) {
    const struct {
        const char* name;
        std::vector<ListingRead> reads;
        int result;
        std::vector<std::string> names;  // when it succeeds
    } rows[] = {
        {"records over two reads",
         {{record(".") + record("a") + record("..")}, {record("b") + record("c")}},
         0,
         {"a", "b", "c"}},
        {"an interrupted read", {{"", EINTR}, {record("a")}}, 0, {"a"}},
        {"a name that fills its record without an end",
         {{record_without_end(std::string(13, 'n')) + record("b").replace(0, 8, "inode-no")}},
         0,
         {std::string(13, 'n'), "b"}},
        {"a read of one byte", {{std::string(1, 'x')}}, EIO, {}},
        {"a record of length 0", {{record("a") + record("b", 0)}}, EIO, {}},
        {"a record longer than what is left of the read", {{record("a") + record("b", 40)}}, EIO, {}},
        {"a read cut inside a record's header", {{record("a") + std::string(10, '\0')}}, EIO, {}},
        {"a record no longer than its header",
         {{record("a", offsetof(struct dirent64, d_name)).substr(0, offsetof(struct dirent64, d_name))}},
         EIO,
         {}},
        {"a failure after the first read", {{record("a")}, {"", EACCES}}, EACCES, {}},
    };
    const os::Directory here{os::UniqueDescriptor(open(".", O_PATH | O_DIRECTORY))};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        listing_reads = row.reads;
        listing_read_count = 0;
        listing_ends_read = 0;
        os::SystemCalls table;
        table.getdents64 = scripted_listing;
        const os::InstalledSystemCalls installed(table);
        std::vector<std::string> names;
        errno = 0;
        EXPECT_EQ(os::names_in(here, names), row.result);
        if (row.result == 0) {
            EXPECT_EQ(names, row.names);
        }
        EXPECT_EQ(listing_read_count, row.reads.size()) << "every read taken, and none after a failure";
        EXPECT_LE(listing_ends_read, row.result == 0 ? 1U : 0U) << "the end read once, and never after a failure";
    }
}

// A live process is alive whatever an earlier look left in errno: a run
// that has just found one copy's process gone keeps the next, live one's.
TEST_F(OldSettingsCopy, ALiveProcessIsAliveAfterOneThatIsGone) {
    const pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) {
        _exit(0);
    }
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    EXPECT_TRUE(os::process_gone(static_cast<unsigned long>(gone)));
    EXPECT_EQ(errno, ESRCH);
    EXPECT_FALSE(os::process_gone(static_cast<unsigned long>(getpid())));
}

// A process of another account, which the run may not signal, is alive: its
// copies are not a killed run's.
TEST_F(OldSettingsCopy, AProcessOfAnotherAccountIsAlive) {
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) != 0 ||
             setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0)) {
            _exit(100);
        }
        if (kill(1, 0) == 0 || errno != EPERM) {
            _exit(101);  // process 1 is this account's own
        }
        errno = 0;
        _exit(os::process_gone(1) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 101) {
        GTEST_SKIP() << "process 1 belongs to the account the tests run as";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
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
        if (os::create_unnamed_file(here, copy) != 0 || os::write_all(copy.get(), "bytes", 5) != 0 ||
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
    std::vector<Fault> plan;
    bool after_the_copy;  // the stop comes once the copy is done
    const char* old_settings;
};

TEST_F(OldSettingsCopy, AStopRemovesTheCopyBeingMadeAndNothingElse) {
    const StopRow rows[] = {
        {"while the named copy is written", with_first_write({no_unnamed_files}, stop_while_writing), false,
         older.c_str()},
        {"while the unnamed copy is written", with_first_write({}, stop_while_writing), false, older.c_str()},
        {"after a copy was refused", {{.call = Call::rename, .error = EBUSY}}, true, older.c_str()},
        {"after a named copy was refused",
         {no_unnamed_files, {.call = Call::rename, .error = EBUSY}},
         true,
         older.c_str()},
        {"after the copy was kept", {}, true, complete.c_str()},
        {"after the named copy was kept", {no_unnamed_files}, true, complete.c_str()},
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
