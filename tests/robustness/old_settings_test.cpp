// What a run keeps of the qel.ini it is about to empty, through the real
// binary: complete settings as qel.ini.old, anything else as
// qel.ini.partial (qel.ini.old left alone), each replacing only the earlier
// copy of its own name, never through a link, with the old file's owner and
// mode; nothing for an empty or missing file. When the bytes cannot be kept
// the run is refused and qel.ini is left exactly as it was.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binary_run.hpp"
#include "file_bytes.hpp"
#include "fresh_directory.hpp"
#include "refusal.hpp"
#include "sample_answers.hpp"
#include "temporary_directory.hpp"

namespace qelini {
namespace {

namespace fs = std::filesystem;
using testing::BinaryRun;
using testing::broken_off_settings;
using testing::complete_settings;
using testing::preset_answers;
using testing::preset_records;
using testing::put;
using testing::refused;
using testing::RunOptions;
using testing::slurp;

// The notes are compared with run.errors as they stand, {dir} included, so {dir} takes the place
// of the run directory's name, which differs from run to run.
const std::string kept =
    "qelini: the old settings were kept in qel.ini.old in {dir} (mv qel.ini.old qel.ini brings them back; qelini "
    "--diff shows what changed)\n";
// Has no line end, because the tests append either a plain one or the remark that qel.ini.old was
// left as it was.
const std::string kept_partial =
    "qelini: qel.ini in {dir} held settings that are not complete; they were kept in qel.ini.partial (mv "
    "qel.ini.partial "
    "qel.ini brings them back)";
// The tail shared by the refusals below, whatever their reason; it carries the line end.
const std::string ways_on = "keep qel.ini elsewhere and empty it (: > qel.ini) to go on\n";
// Ends in a semicolon and a blank: what follows depends on what qel.ini held before the run.
const std::string input_ended =
    "qelini: input ended before the dialogue was complete; qel.ini holds only the answers given so far; ";
// Starts with its own semicolon so that it can be added to a finished clause or left out; the
// caller adds the line end.
const std::string last_complete =
    "; the last complete settings are in qel.ini.old in {dir} (mv qel.ini.old qel.ini brings them back)";

// A copy's bytes and what it is, seen after the run.
struct Seen {
    // Empty when the name is missing and also when it is a link or a directory, so an expected
    // nullopt alone does not prove that nothing is there; the listing in run.files tells these
    // apart.
    std::optional<std::string> old_settings;      // qel.ini.old, when a file
    std::optional<std::string> partial_settings;  // qel.ini.partial, when a file
    bool old_is_link = false;
    // Mode and owner numbers stay 0 when the file is not found, and 0 is also root's number. A
    // test that compares owners therefore has to rule out 0 as well.
    unsigned mode = 0;
    unsigned uid = 0;
    unsigned qel_ini_uid = 0;
};

// Options are taken by value because the inspect hook is set here and refers to the local seen.
// The run goes out through the reference and the copies through the return value; when run_binary
// throws RunSkipped, neither is filled in.
Seen run_and_look(RunOptions options, BinaryRun& run, const std::string& typed = preset_answers) {
    Seen seen;
    // The files are read from within the hook, which is handed the run directory; the caller gets
    // just the results and does not need the directory afterwards.
    options.inspect = [&seen](const fs::path& directory) {
        struct stat old_status {};
        struct stat settings_status {};
        // lstat looks at the name itself. With stat, a link to a regular file would pass for a
        // copy and old_is_link could not become true.
        if (lstat((directory / "qel.ini.old").c_str(), &old_status) == 0) {
            seen.old_is_link = S_ISLNK(old_status.st_mode);
            // The mask drops the file type and keeps the permission bits along with set-user-ID,
            // set-group-ID and sticky, so that a plain 0640 can be compared.
            seen.mode = old_status.st_mode & 07777;
            seen.uid = old_status.st_uid;
            if (S_ISREG(old_status.st_mode)) {
                seen.old_settings = slurp(directory / "qel.ini.old");
            }
        }
        // symlink_status for the same reason as lstat above: a link named qel.ini.partial must not
        // count as a copy.
        if (fs::is_regular_file(fs::symlink_status(directory / "qel.ini.partial"))) {
            seen.partial_settings = slurp(directory / "qel.ini.partial");
        }
        if (stat((directory / "qel.ini").c_str(), &settings_status) == 0) {
            seen.qel_ini_uid = settings_status.st_uid;
        }
    };
    run = testing::run_binary(typed, options);
    return seen;
}

// One run with what it must leave. A nullopt in settings means qel.ini is not compared, while a
// nullopt in old_settings or partial_settings is a demand that no regular file of that name
// exists.
struct Row {
    const char* name;
    std::function<void(const fs::path&)> prepare;
    // A bare pointer, so a command put together at run time needs a string that lives as long as
    // the table.
    const char* setup;  // bash in the run directory, after prepare
    int status;
    std::string errors;
    const char* files;
    std::optional<std::string> settings;  // qel.ini afterwards
    std::optional<std::string> old_settings;
    std::optional<std::string> partial_settings;
    bool unprivileged = false;  // run as nobody (when the tests run as root)
    // Handed on to RunOptions; -1 is the value of the rows that set no limit, and the one row that
    // sets it gives 2048, fewer bytes than its file holds.
    long file_size_limit = -1;
};

// Makes a prepare step that writes qel.ini and, where given, the two copies. The strings are
// captured by value because the returned function runs long after the arguments are gone. An empty
// string still creates an empty file, whereas nullopt creates none.
std::function<void(const fs::path&)> with(std::string settings, std::optional<std::string> old = std::nullopt,
                                          std::optional<std::string> partial = std::nullopt) {
    return [settings, old, partial](const fs::path& dir) {
        put(dir / "qel.ini", settings);
        if (old) {
            put(dir / "qel.ini.old", *old);
        }
        if (partial) {
            put(dir / "qel.ini.partial", *partial);
        }
    };
}

TEST(OldSettings, TheLastCompleteSettingsAreNeverLost) {
    // As the account that runs: the file is its own, the directory closed.
    const std::string writes_complete = "printf '%s' '" + complete_settings + "' > qel.ini";
    // The file is written before the directory is closed. The account can still open its own
    // qel.ini but can create no new name beside it, so making the copy is what fails. Root would
    // not be held back by the mode, hence the row's unprivileged flag.
    const std::string writes_complete_then_locks_the_directory = writes_complete + "; chmod a-w .";
    // Lines in another order than a run writes them, with CR LF ends, one tab as separator and no
    // gamemode line. The row expects it in qel.ini.old, so all of this still counts as complete,
    // and the copy must keep the bytes unchanged.
    const std::string crlf_by_hand =
        "noqelhelp 1\r\nlagpeak 900\r\nlagtimeout 30\r\nlagbare 60\r\n"
        "qelsickremove 0\r\nlagpent 10\r\nlagsick 5\r\nqelmanageobservers 1\r\n"
        "laginvisible\t1\r\nlagverbose 0\r\nlagslag 1\r\nlagsuicide 1\r\n";
    // The comment line adds 3,003 bytes, which puts the file past the 2,048-byte limit of its row.
    // It still counts as complete, as the refusal names qel.ini.old and not qel.ini.partial.
    const std::string padded = "; " + std::string(3000, '-') + "\n" + complete_settings;
    // One byte past the limit of 1,048,576. A file grown by truncate reads as zero bytes, so this
    // is also what the sparse file must still hold after the refusal.
    const std::string too_big(1024 * 1024 + 1, '\0');
    // Rows with status 0 expect preset_records in qel.ini; rows with status 255 expect the bytes
    // that were there before. Two rows sit on either side of the size limit: 1,048,576 zero bytes
    // are kept, as a partial copy since they are no complete settings, and 1,048,577 are refused.
    // In the row with a directory in the way, run.files lists qel.ini.old although old_settings is
    // nullopt.
    const Row rows[] = {
        {.name = "complete settings kept as qel.ini.old",
         .prepare = with(complete_settings),
         .setup = "",
         .status = 0,
         .errors = kept,
         .files = "qel.ini\nqel.ini.old\n",
         .settings = preset_records,
         .old_settings = complete_settings,
         .partial_settings = std::nullopt},
        {.name = "an older complete copy replaced",
         .prepare = with(complete_settings, "older\n"),
         .setup = "",
         .status = 0,
         .errors = kept,
         .files = "qel.ini\nqel.ini.old\n",
         .settings = preset_records,
         .old_settings = complete_settings,
         .partial_settings = std::nullopt},
        {.name = "settings edited by hand, CR LF, any order",
         .prepare = with(crlf_by_hand),
         .setup = "",
         .status = 0,
         .errors = kept,
         .files = "qel.ini\nqel.ini.old\n",
         .settings = preset_records,
         .old_settings = crlf_by_hand,
         .partial_settings = std::nullopt},
        {.name = "what a broken-off run left goes to qel.ini.partial",
         .prepare = with(broken_off_settings, complete_settings),
         .setup = "",
         .status = 0,
         .errors = kept_partial + "; qel.ini.old was left as it was\n",
         .files = "qel.ini\nqel.ini.old\nqel.ini.partial\n",
         .settings = preset_records,
         .old_settings = complete_settings,
         .partial_settings = broken_off_settings},
        {.name = "an older partial copy replaced, no qel.ini.old",
         .prepare = with("x", std::nullopt, "older\n"),
         .setup = "",
         .status = 0,
         .errors = kept_partial + "\n",
         .files = "qel.ini\nqel.ini.partial\n",
         .settings = preset_records,
         .old_settings = std::nullopt,
         .partial_settings = "x"},
        {.name = "exactly the size limit is kept",
         .prepare = with(std::string(1024 * 1024, '\0')),
         .setup = "",
         .status = 0,
         .errors = kept_partial + "\n",
         .files = "qel.ini\nqel.ini.partial\n",
         .settings = preset_records,
         .old_settings = std::nullopt,
         .partial_settings = std::string(1024 * 1024, '\0')},
        {.name = "none made for an empty file",
         .prepare = with("", "older\n"),
         .setup = "",
         .status = 0,
         .errors = "",
         .files = "qel.ini\nqel.ini.old\n",
         .settings = preset_records,
         .old_settings = "older\n",
         .partial_settings = std::nullopt},
        {.name = "none made without a file",
         .prepare = {},
         .setup = "printf 'older\\n' > qel.ini.old",
         .status = 0,
         .errors = testing::new_file_note,
         .files = "qel.ini\nqel.ini.old\n",
         .settings = preset_records,
         .old_settings = "older\n",
         .partial_settings = std::nullopt},
        {.name = "kept by an account of its own, nothing of its own left",
         .prepare = {},
         .setup = writes_complete.c_str(),
         .status = 0,
         .errors = kept,
         .files = "qel.ini\nqel.ini.old\n",
         .settings = preset_records,
         .old_settings = complete_settings,
         .partial_settings = std::nullopt,
         .unprivileged = true},
        {.name = "a directory named qel.ini.old: refused, qel.ini left as it was",
         .prepare = with(complete_settings),
         .setup = "mkdir qel.ini.old",
         .status = 255,
         .errors = refused +
                   "what it holds cannot be kept in qel.ini.old (Is a directory), so it is left as it was; free some "
                   "space, move what is in the way of qel.ini.old, or " +
                   ways_on,
         .files = "qel.ini\nqel.ini.old\n",
         .settings = complete_settings,
         .old_settings = std::nullopt,
         .partial_settings = std::nullopt},
        {.name = "a directory nobody may write in: refused",
         .prepare = {},
         .setup = writes_complete_then_locks_the_directory.c_str(),
         .status = 255,
         .errors = refused +
                   "what it holds cannot be kept in qel.ini.old (Permission denied), so it is left as it was; free "
                   "some space, move what is in the way of qel.ini.old, or " +
                   ways_on,
         .files = "qel.ini\n",
         .settings = complete_settings,
         .old_settings = std::nullopt,
         .partial_settings = std::nullopt,
         .unprivileged = true},
        {.name = "a file-size limit below the copy: refused",
         .prepare = with(padded),
         .setup = "",
         .status = 255,
         .errors = refused +
                   "what it holds cannot be kept in qel.ini.old (File too large), so it is left as it was; free some "
                   "space, move what is in the way of qel.ini.old, or " +
                   ways_on,
         .files = "qel.ini\n",
         .settings = padded,
         .old_settings = std::nullopt,
         .partial_settings = std::nullopt,
         .unprivileged = false,
         .file_size_limit = 2048},
        {.name = "a sparse file past the size limit: refused unread",
         .prepare = {},
         .setup = "truncate -s 1048577 qel.ini",
         .status = 255,
         .errors = refused +
                   "it is 1048577 bytes long, more than any settings file (1048576 bytes at most), so it is neither "
                   "copied nor emptied; " +
                   ways_on,
         .files = "qel.ini\n",
         .settings = too_big,
         .old_settings = std::nullopt,
         .partial_settings = std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunOptions options;
        options.prepare = row.prepare;
        options.setup = row.setup;
        options.unprivileged = row.unprivileged;
        options.file_size_limit = row.file_size_limit;
        BinaryRun run;
        Seen seen;
        // A row that cannot be run here is reported by an exception, so that this one row is
        // passed over; GTEST_SKIP would leave the whole test and lose the rows after it.
        try {
            seen = run_and_look(options, run);
        } catch (const testing::RunSkipped& skipped) {
            // Root can set up every row, so a skipped one would hide a broken setup and is a
            // failure. FAIL also leaves the test at once.
            if (geteuid() == 0) {
                FAIL() << "as root every row must run: " << skipped.what();
            }
            continue;
        }
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.errors, row.errors);
        // The listing has to match in full, so a temporary copy with a name of the run's own would
        // show up here, after refusals too.
        EXPECT_EQ(run.files, row.files) << "no temporary file is left behind";
        if (row.settings) {
            EXPECT_EQ(run.settings, *row.settings);
        }
        EXPECT_EQ(seen.old_settings, row.old_settings);
        EXPECT_EQ(seen.partial_settings, row.partial_settings);
        EXPECT_FALSE(seen.old_is_link);
        // A refusal is told twice: the reason goes to the errors compared above, and the
        // dialogue's own output still carries its line about the file.
        if (row.status != 0) {
            EXPECT_NE(run.output.find("Error creating the QEL.INI file!!\n"), std::string::npos);
        }
    }
}

// A run that leaves less than complete settings, then one given no input at
// all: the settings of the last complete run are still in qel.ini.old, and
// what the first run left is in qel.ini.partial.
TEST(OldSettings, TwoBrokenOffRunsKeepTheLastCompleteSettings) {
    // A preset run whose file would be 1026 bytes; under a file-size limit of
    // 1024 its last write fails inside its last line, and the run cuts the
    // file back to the record before it.
    const std::string zeros(254, '0');
    // Thirteen answers, four of them stretched with zeros. "1" and 254 zeros make 255 characters,
    // the longest word that is written uncut, and the fourth has 100 characters to bring the total
    // to the wanted size.
    const std::string long_answers =
        "1 1" + zeros + " 3 6" + zeros + " 1 4" + zeros + " 1" + zeros.substr(0, 99) + " 1 1 0 1 1 0\n";
    // The records these answers give, one for each. The answer 3 to lagtimeout is written as 30;
    // the others appear as typed.
    const std::string long_records = "gamemode 1\nlagpeak 1" + zeros + "\nlagtimeout 30\nlagbare 6" + zeros +
                                     "\nqelsickremove 1\nlagpent 4" + zeros + "\nlagsick 1" + zeros.substr(0, 99) +
                                     "\nqelmanageobservers 1\nlaginvisible 1\nlagverbose 0\nlagslag 1\n"
                                     "lagsuicide 1\nnoqelhelp 0\n";
    // The sizes must fit the limit of 1,024 bytes. The last record, "noqelhelp 0\n", is 12 bytes
    // and starts after byte 1,014, so the limit falls ten bytes into it. If a record changes
    // length, the cut may land elsewhere and the row would test something different.
    ASSERT_EQ(long_records.size(), 1026U);
    // The first run's limit, input and exit status, and what it must leave in qel.ini. That
    // remainder is then what the second run has to keep as qel.ini.partial.
    const struct {
        const char* name;
        std::string limit;  // bash before the first run (ulimit -f counts KiB there)
        std::string typed;
        int status;
        std::string left;
    } rows[] = {
        {"input that ends after two answers", "", "1 800", 1, broken_off_settings},
        {"a file-size limit that cuts the last line", "ulimit -f 1; ", long_answers, 255,
         long_records.substr(0, long_records.rfind("noqelhelp"))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RunOptions options;
        // The first run happens inside prepare, so the run that run_and_look starts afterwards is
        // the second one in the same directory.
        options.prepare = [&row](const fs::path& dir) {
            put(dir / "qel.ini", complete_settings);
            put(dir / "typed", row.typed);
            // The script is run by bash so that ulimit applies to this run alone and not to the
            // test program. With exec the program takes the shell's place, and its exit status is
            // the script's.
            put(dir / "first",
                row.limit + "exec '" + testing::program_command().back() + "' < typed > /dev/null 2>&1\n");
            // The status is saved before the helper files are removed, as rm would overwrite it.
            // They have to go because the listing of the directory is compared after the second
            // run.
            const std::string first =
                "cd '" + dir.string() + "' && bash first; status=$?; rm first typed; exit $status";
            const int status = std::system(first.c_str());
            // std::system returns a wait status, from which the exit code has to be extracted: 1
            // for input that ended, 255 for the write that failed.
            EXPECT_EQ(WEXITSTATUS(status), row.status) << "the first run ends early";
            EXPECT_EQ(slurp(dir / "qel.ini"), row.left);
            // The first run already copied the complete settings; from here on the second run must
            // leave that copy alone.
            EXPECT_EQ(slurp(dir / "qel.ini.old"), complete_settings);
        };
        BinaryRun run;
        // An empty input in place of the default answers: the second run empties qel.ini and then
        // ends before its first answer.
        const Seen seen = run_and_look(options, run, "");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(seen.old_settings, complete_settings);
        EXPECT_EQ(seen.partial_settings, row.left);
        EXPECT_EQ(run.files, "qel.ini\nqel.ini.old\nqel.ini.partial\n");
        // The end names both copies.
        EXPECT_EQ(run.errors,
                  kept_partial + "; qel.ini.old was left as it was\n" + input_ended +
                      "the incomplete settings qel.ini held before are kept in qel.ini.partial in {dir} (mv "
                      "qel.ini.partial qel.ini brings them back)" +
                      last_complete + "\n");
    }
}

// qel.ini.old is named as holding the last complete settings only when it is
// a regular file that the reader of every settings file reads, holding what
// the completeness rule calls complete: a link is not followed, a FIFO not
// waited for.
TEST(OldSettings, OnlyAReadableCompleteQelIniOldIsNamedAsTheLastCompleteSettings) {
    const struct {
        const char* name;
        std::string setup;  // bash in the run directory, beside an empty qel.ini
        // Whether the stop line must go on to name qel.ini.old.
        bool named;
    } rows[] = {
        {"complete settings", "cp complete qel.ini.old", true},
        {"a link to complete settings", "ln -s complete qel.ini.old", false},
        {"a FIFO", "mkfifo qel.ini.old", false},
        {"a directory", "mkdir qel.ini.old", false},
        {"cut in its last line", "head -c -1 complete > qel.ini.old", false},
        {"what a broken-off run left", "head -n 3 complete > qel.ini.old", false},
        {"complete settings in a file of the size limit", "cp complete qel.ini.old; truncate -s 1M qel.ini.old", true},
        {"complete settings in a file one byte past the size limit",
         "cp complete qel.ini.old; truncate -s 1048577 qel.ini.old", false},
        {"complete settings in a file past the size limit", "cp complete qel.ini.old; truncate -s 2M qel.ini.old",
         false},
        {"none", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RunOptions options;
        // qel.ini is there but empty, so the run makes no copy of its own and qel.ini.old stays
        // exactly what setup made of it.
        options.prepare = [](const fs::path& dir) {
            put(dir / "qel.ini", "");
            put(dir / "complete", complete_settings);
        };
        options.setup = row.setup;
        // A single answer, after which the input ends; that brings the run to the stop line this
        // test is about.
        const BinaryRun run = testing::run_binary("1", options);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors,
                  input_ended + "qel.ini in {dir} was empty before this run" + (row.named ? last_complete : "") + "\n");
    }
}

// Without /proc (a chroot) and without root's power to link any open file,
// the copy is made under a name of the run's own and renamed.
TEST(OldSettings, KeptWithoutProcByAnAccountOfItsOwn) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "a mount namespace without /proc needs the tests to run as root";
    }
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's runtime cannot run without /proc";
#endif
    // The variable makes run_binary start the program through the given script. It belongs to the
    // whole test process, so it is removed again after the run; otherwise later tests would run
    // without /proc as well.
    setenv("QELINI_EMULATOR", QELINI_WITHOUT_PROC, 1);
    RunOptions options;
    // The tests are root here, but qel.ini has to belong to another account for the owner
    // comparison at the end to mean something.
    options.setup_as_nobody = true;
    options.setup = "printf '%s' '" + complete_settings + "' > qel.ini";
    BinaryRun run;
    const Seen seen = run_and_look(options, run);
    unsetenv("QELINI_EMULATOR");
    // Status 125 together with the script's own message means that the system gave no mount
    // namespace and the program was not tested. Both are required, so that another failure is not
    // taken for a skip.
    if (run.status == 125 && run.errors.find("without_proc.sh: no mount namespace") != std::string::npos) {
        GTEST_SKIP() << run.errors;
    }
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, kept);
    EXPECT_EQ(run.settings, preset_records);
    EXPECT_EQ(seen.old_settings, complete_settings);
    EXPECT_EQ(run.files, "qel.ini\nqel.ini.old\n") << "no temporary file is left behind";
    // The copy is made under another name and renamed here, and it must still end up with the
    // owner of qel.ini.
    EXPECT_EQ(seen.uid, seen.qel_ini_uid);
}

// The number of a process that has ended and been waited for.
pid_t a_gone_process() {
    // The child leaves by _exit so that it does not run the exit handlers or flush the buffers it
    // shares with the test program. Waiting for it matters as well: until then it is a zombie and
    // its number is still taken.
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}

// A run that holds the lock removes the temporary copies of runs that are
// gone, and only those: a name of exactly a run's form, a regular file, and
// a process number no process has.
TEST(OldSettings, TheTemporaryCopiesOfKilledRunsAreRemovedByTheNextRun) {
    const std::string gone = std::to_string(a_gone_process());
    // The test program's own number, which is sure to be in use while the run looks at it.
    const std::string alive = std::to_string(getpid());
    // A number no process can have, though the process its low bits name is gone.
    const std::string beyond = std::to_string((1UL << 32) + std::stoul(gone));
    // A directory apart from the run's, so that the link's target does not appear in the listing
    // and its content can be checked after the run.
    const testing::TemporaryDirectory outside("qelini-stale-target");
    const fs::path target = outside / "target";
    put(target, "precious\n");
    // A name put beside qel.ini before the run, what is made under it, and whether the run must
    // remove it.
    struct Planted {
        std::string name;
        enum { file, link, directory } kind;
        bool removed;
    };
    // Just the first two may go. The others each miss one condition: a live process, a leading
    // zero, a number too large, an attempt written 00 or 100, something after the attempt, another
    // base name, a link, a directory. For the number too large, if gone is 4321 then beyond is
    // 4294971617, and a reader keeping 32 bits would see 4321 again.
    const std::vector<Planted> planted = {
        {".qel.ini.old." + gone + ".0", Planted::file, true},
        {".qel.ini.partial." + gone + ".7", Planted::file, true},
        {".qel.ini.old." + alive + ".0", Planted::file, false},
        {".qel.ini.old.0" + gone + ".0", Planted::file, false},
        {".qel.ini.old." + beyond + ".0", Planted::file, false},
        {".qel.ini.old." + gone + ".00", Planted::file, false},
        {".qel.ini.old." + gone + ".100", Planted::file, false},
        {".qel.ini.old." + gone + ".1.x", Planted::file, false},
        {".qel.ini.older." + gone + ".1", Planted::file, false},
        {".qel.ini.old." + gone + ".2", Planted::link, false},
        {".qel.ini.old." + gone + ".3", Planted::directory, false},
    };
    // The planted names are the same in each row; what differs is the qel.ini beside them, and so
    // whether a copy is made.
    struct Row {
        const char* name;
        std::optional<std::string> settings;  // qel.ini before; none: missing
        std::string errors;
        std::vector<std::string> copies;  // the copies the run leaves
    };
    // Names the two in the order of their names, old before partial, although the numbers at their
    // ends are 0 and 7.
    const std::string note = "qelini: removed .qel.ini.old." + gone + ".0, .qel.ini.partial." + gone +
                             ".7 in {dir}, left by runs that were killed while they copied qel.ini\n";
    // The removal note comes first in each row, before the note on the copy or on the new file. An
    // empty string stands for an empty qel.ini, for which no copy is made, and nullopt for a
    // missing one.
    const Row rows[] = {
        {.name = "before a copy", .settings = complete_settings, .errors = note + kept, .copies = {"qel.ini.old"}},
        {.name = "with no copy to make", .settings = std::string(), .errors = note, .copies = {}},
        {.name = "on a new qel.ini", .settings = std::nullopt, .errors = note + testing::new_file_note, .copies = {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunOptions options;
        options.prepare = [&](const fs::path& dir) {
            if (row.settings) {
                put(dir / "qel.ini", *row.settings);
            }
            for (const Planted& p : planted) {
                switch (p.kind) {
                    case Planted::file: put(dir / p.name, "left over\n"); break;
                    // The link's name has the right form and its process is gone, so its being a
                    // link is all that protects it.
                    case Planted::link: fs::create_symlink(target, dir / p.name); break;
                    case Planted::directory: fs::create_directory(dir / p.name); break;
                }
            }
        };
        const BinaryRun run = testing::run_binary(preset_answers, options);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.errors, row.errors);
        // The expected listing is built from the table: the copies this row makes, qel.ini itself,
        // and the planted names that must survive. A name removed by mistake and a name left by
        // mistake both change it.
        std::vector<std::string> left = row.copies;
        left.emplace_back("qel.ini");
        for (const Planted& p : planted) {
            if (!p.removed) {
                left.push_back(p.name);
            }
        }
        std::sort(left.begin(), left.end());  // as names_in() lists them
        std::string sorted;
        for (const std::string& name : left) {
            sorted += name + "\n";
        }
        EXPECT_EQ(run.files, sorted);
        // Checked after each row, since the same target serves them all and a single write through
        // the link would spoil it.
        EXPECT_EQ(slurp(target), "precious\n") << "a link was followed";
    }
}

// A directory full of them (planted, say) costs each removal the same, and
// the note and the stop line name the first ten, in order, and count the
// rest.
TEST(OldSettings, ManyTemporaryCopiesOfKilledRunsAreCountedNotAllNamed) {
    const std::string gone = std::to_string(a_gone_process());
    // Names that differ in the attempt number alone, all of one ended process.
    const auto stale = [&](int attempt) { return ".qel.ini.old." + gone + "." + std::to_string(attempt); };
    RunOptions options;
    options.prepare = [&](const fs::path& dir) {
        put(dir / "qel.ini", complete_settings);
        // Two more than the note names, so that both the cut and the count of the rest are seen.
        for (int attempt = 0; attempt < 12; ++attempt) {
            put(dir / stale(attempt), "left over\n");
        }
    };
    const BinaryRun run = testing::run_binary(preset_answers, options);
    EXPECT_EQ(run.status, 0);
    std::string named;
    // Names sort as text, so .10 and .11 come before .2. Ten names take in 0 to 7, 10 and 11,
    // which leaves 8 and 9 as the "2 more".
    for (const int attempt : {0, 1, 10, 11, 2, 3, 4, 5, 6, 7}) {  // the first ten in the order of their names
        named += (named.empty() ? "" : ", ") + stale(attempt);
    }
    EXPECT_EQ(run.errors, "qelini: removed " + named +
                              " and 2 more like them in {dir}, left by runs that were killed while they copied "
                              "qel.ini\n" +
                              kept);
    // The two that the note did not name are gone as well; the limit of ten applies to the text,
    // not to the removal.
    EXPECT_EQ(run.files, "qel.ini\nqel.ini.old\n");
}

TEST(OldSettings, APlantedLinkIsReplacedNeverFollowed) {
    // The target lies outside the run directory, as it would if the link were meant to have
    // another file overwritten.
    const testing::TemporaryDirectory outside("qelini-old-target");
    const fs::path target = outside / "target";
    put(target, "precious\n");
    RunOptions options;
    options.prepare = with(complete_settings);
    options.setup = "ln -s '" + target.string() + "' qel.ini.old";
    BinaryRun run;
    const Seen seen = run_and_look(options, run);
    EXPECT_EQ(run.status, 0);
    // The plain note and no other: replacing the link is not reported apart from the copy.
    EXPECT_EQ(run.errors, kept);
    // Writing through the link would have put the settings here and still shown the right bytes
    // under qel.ini.old.
    EXPECT_EQ(slurp(target), "precious\n") << "the link's target was written";
    EXPECT_FALSE(seen.old_is_link) << "qel.ini.old is a file of its own now";
    EXPECT_EQ(seen.old_settings, complete_settings);
}

// Root runs in a directory another account owns, on that account's
// qel.ini: the copy belongs to that account, with the file's mode.
TEST(OldSettings, OwnerAndModeAreTheOldFile) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "keeping another account as owner needs the tests to run as root";
    }
    RunOptions options;
    // qel.ini is made by the other account, while the run itself stays root's because unprivileged
    // is not set. Files that root creates are root's by default, so the right owner has to be set
    // on purpose.
    options.setup_as_nobody = true;
    BinaryRun run;
    Seen seen;
    // The gamemode line and later_records together count as complete settings, so the copy goes to
    // qel.ini.old, the name whose mode and owner are looked at. Mode 640 is set explicitly, so
    // that it does not depend on the umask.
    options.setup =
        "{ printf 'gamemode 0\\n'; printf '%s' '" + testing::later_records + "'; } > qel.ini; chmod 640 qel.ini";
    // As root there is no reason to skip, so being unable to run is a failure here and not a pass.
    try {
        seen = run_and_look(options, run);
    } catch (const testing::RunSkipped& skipped) {
        FAIL() << "as root this must run: " << skipped.what();
    }
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, kept);
    EXPECT_EQ(seen.old_settings, "gamemode 0\n" + testing::later_records);
    EXPECT_EQ(seen.mode, 0640U);
    // Equal owners would not be enough: if both files had become root's, or neither had been
    // found, both numbers would be 0 and the comparison would hold.
    EXPECT_NE(seen.uid, 0U) << "the copy must not become root's";
    EXPECT_EQ(seen.uid, seen.qel_ini_uid) << "the copy has qel.ini's owner";
    EXPECT_NE(seen.qel_ini_uid, 0U) << "qel.ini stays the other account's";
}

}  // namespace
}  // namespace qelini
