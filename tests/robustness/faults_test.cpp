// Faults around the program, through the built binary: console streams that
// fail, settings files that must not or cannot be written, and a run stopped
// from outside.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "binary_run.hpp"
#include "file_bytes.hpp"
#include "fresh_directory.hpp"
#include "lease_holder.hpp"
#include "refusal.hpp"
#include "repetition.hpp"
#include "sample_answers.hpp"
#include "temporary_directory.hpp"

namespace qelini {
namespace {

namespace fs = std::filesystem;
using testing::accepted_pass;
using testing::accepted_records;
using testing::answers_from;
using testing::InteractiveRun;
using testing::later_answers;
using testing::later_records;
using testing::preset_answers;
using testing::preset_records;
using testing::refused;
using testing::run_binary;
using testing::RunOptions;
using testing::slurp;
using Input = RunOptions::Input;
using Output = RunOptions::Output;

// The later answers after the one to lagpeak.
const std::string after_lagpeak = answers_from(later_answers, 1);
// The x stands for a key other than 0 to 2, which chooses own values. It leaves no record, so the
// records begin with those of the accepted pass.
const std::string custom_answers = "x" + accepted_pass + later_answers;
// The four records of the accepted pass come first and take the place of the gamemode record that
// a preset writes; the later questions and their records are the same on both ways through the
// dialogue.
const std::string custom_records = accepted_records + later_records;
const std::string banner =
    std::string(24, '\n') +
    "Welcome to the QEL.INI file creator\n\nqelini, written by the qelini developers\n\n"
    "This will overwrite any QEL.INI file in the current path\nTHIS SHOULD ONLY BE USED ON QEL v0.92 AND ABOVE!!\n\n";
// Has no line end, because rows continue it: with a reason in parentheses when the input could not
// be read, then with answers_kept, or with a text about the earlier settings.
const std::string input_ended = "qelini: input ended before the dialogue was complete";
// The tail of the line that input_ended begins, for a directory without an earlier qel.ini. It
// starts with the semicolon, so a read error's reason fits between the two.
const std::string answers_kept =
    "; qel.ini holds only the answers given so far; there was no earlier qel.ini in {dir}\n";
// The note of the opening when the earlier qel.ini held complete settings. Incomplete ones go to
// another name and give partial_kept instead, so a row tells by its expected text which of the two
// copies is made.
const std::string old_kept =
    "qelini: the old settings were kept in qel.ini.old in {dir} (mv qel.ini.old qel.ini brings them back; qelini "
    "--diff shows what changed)\n";
// Expected when the earlier qel.ini is not empty but lacks some of the records, such as
// "replacement\n" or a file of empty lines. The separate name keeps such a text from replacing a
// complete qel.ini.old.
const std::string partial_kept =
    "qelini: qel.ini in {dir} held settings that are not complete; they were kept in qel.ini.partial (mv "
    "qel.ini.partial qel.ini brings them back)\n";
// An address space the program's own run fits in, and a million lines' split
// does not.
constexpr long small_memory = 64L << 20;
// A clause, not a line: it has neither the program's name in front nor a line end, so that it can
// follow both the text of a stop and that of ended input.
const std::string old_whereabouts =
    "the earlier settings are kept in qel.ini.old in {dir} (mv qel.ini.old qel.ini brings them back)";
// Ends in a semicolon and a blank, since a clause on the earlier settings follows:
// old_whereabouts, or one that says there was no earlier file or that it was empty.
const std::string stopped = "qelini: stopped; qel.ini holds only the answers written before the stop; ";
const std::string& new_file = testing::new_file_note;

// Complete settings of an earlier run, which a run keeps as qel.ini.old.
void write_old_settings(const fs::path& dir) { std::ofstream(dir / "qel.ini") << "gamemode 0\n" + later_records; }

// A directory of the test's own, outside the run directory, for the targets
// of links and other things the program must leave alone or write.
using Outside = testing::TemporaryDirectory;

// Records of rejected passes, as `yes`-like input makes them without end.
std::string passes_records(std::size_t passes) { return testing::repeated(accepted_records, passes); }

// The key of the record that holds byte `offset` of `records`.
std::string key_at(const std::string& records, std::size_t offset) {
    // Searches back from the byte before the offset, so that an offset on a line end still belongs
    // to the record which that line end closes. Without an earlier line end rfind gives npos, and
    // adding 1 wraps it to 0, the start of the text. The offset must be at least 1, because 0
    // would wrap to a search of the whole text.
    const std::size_t start = records.rfind('\n', offset - 1) + 1;
    return records.substr(start, records.find(' ', start) - start);
}

// Rejected passes whose first two answers are long, so that the hundred
// passes a run takes write many blocks, and their records.
const std::string long_pingmax(250, '1');
// At 250 digits each, these answers stay under the 255 bytes that are kept of a word, so they
// reach their records whole and bring no note of a cut.
const std::string long_pingmin(250, '2');
// The x chooses own values and the 0 at the end of the repeated part rejects the pass, so the
// dialogue asks for the next one. The 2000 repetitions are far more than the hundred passes a run
// takes; what the rows using it expect is a failed write long before that.
const RunOptions::Generated endless_passes{"x", " " + long_pingmax + " " + long_pingmin + " 1.25 1.25 ok 0", 2000, ""};
std::string long_passes_records(std::size_t passes) {
    // One pass gives 552 bytes: two records of 259 and two of 17, where 1.25 is written as 0.25. A
    // hundred passes make 55,200 bytes, more than thirteen blocks of 4096. Four make 2,208, which
    // fit in one block, so in the row that uses four the first write comes when the file is
    // finished.
    return testing::repeated(
        "pingmax " + long_pingmax + "\npingmin " + long_pingmin + "\nlaghelp_str 0.25\nlaghelp_rst 0.25\n", passes);
}

// One row of the table. The test calls arrange to fill the options, runs the program on the typed
// text, compares the status, file and messages, and then calls check. Since arrange and check
// share nothing but the outside directory, whatever check needs later, such as a descriptor's
// number or a pid, is left there in a file.
struct Fault {
    std::string name;
    std::function<void(RunOptions&, Outside&)> arrange;
    std::string typed;
    int status;
    std::optional<std::string> settings;  // qel.ini afterwards; not compared when absent
    std::string errors;                   // standard error, exactly
    // Empty unless a row needs more than the three comparisons. Rows that hold a lock, a reader or
    // a child process release it here, so the test calls it after the comparisons whether or not
    // they held.
    std::function<void(const testing::BinaryRun&, Outside&)> check = {};
};

// The offset is the start of the block, while the key is that of the record holding the block's
// last byte. For the block from byte 8192 the row therefore looks up byte 12287, and for the block
// from byte 0 it looks up byte 4095.
std::string wrote_block_failed(const std::string& key, std::size_t from, const std::string& why) {
    return "qelini: writing qel.ini in {dir} failed at the " + key + " record (the block of 4096 bytes from byte " +
           std::to_string(from) + "): " + why + "; the dialogue is stopped\n";
}

// Neither settings nor answers, so a single byte written by a run, or a file emptied by its
// opening, shows in the comparison with the whole text.
const std::string precious = "precious\n";

// A root-only file outside the run directory, which no run may touch.
fs::path root_only_file(Outside& outside) {
    // Lies in the outside directory, so it does not appear in the listing of the run directory.
    // The stream is a temporary and closes at the end of its statement, so the text is in the file
    // before the mode is narrowed to reading and writing by the owner.
    const fs::path secret = outside.path() / "secret";
    std::ofstream(secret) << precious;
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    return secret;
}

void expect_untouched(const fs::path& file) { EXPECT_EQ(slurp(file), precious) << file; }

// Gives `path` (a link itself, not its target) to the unprivileged account.
void give_away(const fs::path& path, const testing::Account& account) {
    // lchown changes a symbolic link itself, where chown would follow it and give away the target,
    // which in these rows is the file that must stay root's. A failure is thrown as a plain
    // runtime_error, which the test does not take for a skip, so it counts as a failed row.
    if (lchown(path.c_str(), account.uid, account.gid) != 0) {
        throw std::runtime_error("lchown failed: " + path.string());
    }
}

// A descriptor number kept in a file of the outside directory, for checks.
void keep_descriptor(Outside& outside, const char* name, int fd) { std::ofstream(outside.path() / name) << fd; }
// The number stays valid because the test process itself opened the descriptor and keeps it open
// over the run. The lease rows pass the pid of their holder in the same way. An empty or missing
// file makes stoi throw instead of giving a wrong number.
int kept_descriptor(Outside& outside, const char* name) { return std::stoi(slurp(outside.path() / name)); }

// Makes a device node, or skips the row where this machine allows none.
void make_device(const fs::path& path, mode_t kind, unsigned major, unsigned minor) {
    // The node is made readable and writable for its owner. Making one takes a privilege that
    // containers often lack, so a refusal here skips the row instead of failing it.
    if (mknod(path.c_str(), kind | 0600, makedev(major, minor)) != 0) {
        throw testing::RunSkipped("this machine allows no device nodes (mknod: " + std::string(std::strerror(errno)) +
                                  ")");
    }
}

// A process holding a read lease on `file` that gives it up when it is told
// to. Returns its pid.
pid_t hold_lease(const fs::path& file, testing::AtLeaseBreak at_break = testing::AtLeaseBreak::let_go) {
    // A read lease is enough, since the system breaks it when another process opens the file for
    // writing, which is what a run does. What the holder does at that moment is chosen by the
    // second parameter; a negative result means that the file system gave no lease.
    const pid_t holder = testing::hold_lease(file, F_RDLCK, at_break);
    if (holder < 0) {
        throw testing::RunSkipped("this file system gives no leases");
    }
    return holder;
}

// How long the system gives a lease holder, as the announcement of the wait
// says it.
std::string lease_wait_limit() {
    // The expected text depends on the machine: with a setting of 45 it is "about 45 seconds at
    // most". A setting that cannot be read, or a negative one, gives the general wording, so the
    // rows hold on both kinds of system.
    std::ifstream setting("/proc/sys/fs/lease-break-time");
    long seconds = -1;
    if (setting >> seconds && seconds >= 0) {
        return "about " + std::to_string(seconds) + " seconds at most";
    }
    return "as long as the system allows";
}

// Builds the rows at run time, because several of them compute their expected text from records,
// key positions or the system's lease time. The options start from their defaults in each row, so
// rows do not depend on one another or on their order.
std::vector<Fault> faults() {
    // 300 bytes, of which 255 are kept. The row expects two notes in this order: first that the
    // word was cut, then that the 255 letters are not a number.
    const std::string cut_word(300, 'a');
    // The records a run would have written over its hundred passes. The rows with failing writes
    // take from it both the part that must be left in the file and the key named in the message.
    const std::string file_size_records = long_passes_records(100);
    return {
        // Console streams.
        {.name = "standard output closed, preset",
         .arrange = [](RunOptions& o, Outside&) { o.output = Output::closed; },
         .typed = preset_answers,
         .status = 0,
         .settings = preset_records,
         .errors = new_file},
        {.name = "standard output closed, custom",
         .arrange = [](RunOptions& o, Outside&) { o.output = Output::closed; },
         .typed = custom_answers,
         .status = 0,
         .settings = custom_records,
         .errors = new_file},
        {.name = "standard output on /dev/full, preset",
         .arrange = [](RunOptions& o, Outside&) { o.output = Output::device_full; },
         .typed = preset_answers,
         .status = 0,
         .settings = preset_records,
         .errors = new_file},
        {.name = "standard output on /dev/full, custom",
         .arrange = [](RunOptions& o, Outside&) { o.output = Output::device_full; },
         .typed = custom_answers,
         .status = 0,
         .settings = custom_records,
         .errors = new_file},
        {.name = "standard output a pipe nobody reads",
         .arrange = [](RunOptions& o, Outside&) { o.output = Output::broken_pipe; },
         .typed = custom_answers,
         .status = 0,
         .settings = custom_records,
         .errors = new_file},
        {.name = "standard error closed",
         .arrange = [](RunOptions& o, Outside&) { o.errors_closed = true; },
         .typed = "1 1000",
         .status = 1,
         .settings = "gamemode 1\nlagpeak 1000\n",
         .errors = ""},
        {.name = "every standard stream closed",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // The typed answers cannot reach the run, so it ends like one whose input ran
                 // out: status 1 and a qel.ini that exists but is empty. The message has nowhere
                 // to go, hence no expected text.
                 o.input = Input::closed;
                 o.output = Output::closed;
                 o.errors_closed = true;
             },
         .typed = preset_answers,
         .status = 1,
         .settings = "",
         .errors = ""},
        {.name = "standard input closed",
         .arrange = [](RunOptions& o, Outside&) { o.input = Input::closed; },
         .typed = "",
         .status = 1,
         .settings = "",
         .errors = new_file + input_ended + " (cannot read standard input: Bad file descriptor)" + answers_kept},
        {.name = "standard input a directory",
         .arrange = [](RunOptions& o, Outside&) { o.input = Input::directory; },
         .typed = "",
         .status = 1,
         .settings = "",
         .errors = new_file + input_ended + " (cannot read standard input: Is a directory)" + answers_kept},
        {.name = "standard input the terminal of a background job",
         .arrange = [](RunOptions& o, Outside&) { o.input = Input::background_terminal; },
         .typed = "",
         .status = 1,
         .settings = "",
         .errors = new_file + input_ended + " (cannot read standard input: Input/output error)" + answers_kept},
        {.name = "standard input a non-blocking pipe, empty for a while",
         .arrange = [](RunOptions& o, Outside&) { o.input = Input::nonblocking_pipe; },
         .typed = custom_answers,
         .status = 0,
         .settings = custom_records,
         .errors = new_file},
        {.name = "a word longer than the answer word",
         .arrange = [](RunOptions&, Outside&) {},
         .typed = "1 " + cut_word + after_lagpeak,
         .status = 0,
         .settings = "gamemode 1\nlagpeak " + std::string(255, 'a') + "\n" +
                     later_records.substr(later_records.find("lagtimeout")),
         .errors = new_file +
                   "qelini: the answer to lagpeak was 300 bytes long; only its first 255 are written\n"
                   "qelini: the answer to lagpeak, \"" +
                   std::string(255, 'a') + "\", is written as typed; the question asks for a number\n"},

        // The settings file shares a descriptor with the console: nothing the
        // program says lands in it, not even the banner or the refusal.
        {.name = "standard output is qel.ini",
         .arrange = [](RunOptions& o, Outside&) { o.output = Output::settings_file; },
         .typed = preset_answers,
         .status = 255,
         .settings = "",
         .errors = refused + "it is also the program's standard output\n"},
        {.name = "standard error is qel.ini",
         .arrange = [](RunOptions& o, Outside&) { o.errors_to_settings_file = true; },
         .typed = preset_answers,
         .status = 255,
         .settings = "",
         .errors = ""},
        {.name = "standard output is qel.ini, which holds the only settings",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // Unlike the row without an earlier file, this one can tell whether the refusal
                 // comes in time: the old settings must still be there whole, so neither an
                 // opening that empties the file nor a banner may have touched it.
                 o.prepare = write_old_settings;
                 o.output = Output::settings_file;
             },
         .typed = preset_answers,
         .status = 255,
         .settings = "gamemode 0\n" + later_records,
         .errors = refused + "it is also the program's standard output\n"},
        {.name = "standard error is qel.ini, which holds the only settings",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // The refusal would itself land in the settings file, so none is expected
                 // anywhere and the status 255 is the one sign of it. The comparison of the whole
                 // file shows that not even an appended line got in.
                 o.prepare = write_old_settings;
                 o.errors_to_settings_file = true;
             },
         .typed = preset_answers,
         .status = 255,
         .settings = "gamemode 0\n" + later_records,
         .errors = ""},
        // A reader's output that would go into the settings file is a closed
        // one: not written, and said so, not lost as if it had been.
        {.name = "--show with standard output on qel.ini",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // Reading would not hurt the file, but printing to it would. Two lines are
                 // expected: why nothing is written, and then the failure as for a closed
                 // descriptor, which gives a reader's status 3 and not the 255 of a refusal.
                 o.arguments = {"--show"};
                 o.prepare = write_old_settings;
                 o.output = Output::settings_file;
             },
         .typed = "",
         .status = 3,
         .settings = "gamemode 0\n" + later_records,
         .errors = "qelini: standard output is qel.ini in {dir}, so nothing is written on it\n"
                   "qelini: cannot write the meaning of the settings: Bad file descriptor\n"},
        {.name = "--set with standard error on qel.ini",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // The value asked for differs from the one in the file, so a --set that went
                 // ahead would show. With standard error on the very file, the refusal is silent.
                 o.arguments = {"--set", "lagpeak=300"};
                 o.prepare = write_old_settings;
                 o.errors_to_settings_file = true;
             },
         .typed = "",
         .status = 255,
         .settings = "gamemode 0\n" + later_records,
         .errors = ""},
        {.name = "--set of another file with standard error appended to it",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // The same rule for a file named on the command line. Its text is looked at
                 // through inspect, which is given the run directory; the settings of a BinaryRun
                 // are those of qel.ini, so that comparison is left out.
                 o.arguments = {"--set", "lagpeak=300", "other.ini"};
                 o.prepare = [](const fs::path& dir) {
                     testing::put(dir / "other.ini", "gamemode 0\n" + later_records);
                 };
                 o.errors_into = "other.ini";
                 o.inspect = [](const fs::path& run_dir) {
                     EXPECT_EQ(slurp(run_dir / "other.ini"), "gamemode 0\n" + later_records);
                 };
             },
         .typed = "",
         .status = 255,
         .settings = std::nullopt,
         .errors = ""},

        // Links, FIFOs, another run.
        {.name = "a link planted by another user",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 // Running the setup command as the unprivileged account makes the link that
                 // account's, which the message confirms with uid 65534. The target belongs to the
                 // test's own user and must keep its text.
                 std::ofstream(outside.path() / "target") << "precious\n";
                 o.setup_as_nobody = true;
                 o.setup = "ln -s '" + (outside.path() / "target").string() + "' qel.ini";
             },
         .typed = preset_answers,
         .status = 255,
         .settings = std::nullopt,
         .errors = refused + "it is a symbolic link that belongs to another user (uid 65534); it "
                             "is "
                             "not followed\n",
         .check = [](const testing::BinaryRun&,
                     Outside& outside) { EXPECT_EQ(slurp(outside.path() / "target"), "precious\n"); }},
        {.name = "a dangling link planted by another user",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 // Opening a link that leads nowhere with the right to create would make the
                 // target. The check that no such file exists shows that the link is judged before
                 // it is followed.
                 o.setup_as_nobody = true;
                 o.setup = "ln -s '" + (outside.path() / "created").string() + "' qel.ini";
             },
         .typed = preset_answers,
         .status = 255,
         .settings = std::nullopt,
         .errors = refused + "it is a symbolic link that belongs to another user (uid 65534); it "
                             "is "
                             "not followed\n",
         .check = [](const testing::BinaryRun&,
                     Outside& outside) { EXPECT_FALSE(fs::exists(outside.path() / "created")); }},
        {.name = "the admin's own link",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 // The helper writes under the fixed name qel.ini, so the file is renamed to
                 // become the link's target. After the run the target holds the new records, and
                 // the copy of the old ones lies beside the link in the run directory, not beside
                 // the target.
                 write_old_settings(outside.path());
                 fs::rename(outside.path() / "qel.ini", outside.path() / "target");
                 o.setup = "ln -s '" + (outside.path() / "target").string() + "' qel.ini";
             },
         .typed = preset_answers,
         .status = 0,
         .settings = std::nullopt,
         .errors = "qelini: the old settings were kept in qel.ini.old in {dir} (mv qel.ini.old qel.ini brings them "
                   "back; qelini --diff shows what changed)\n",
         .check = [](const testing::BinaryRun&,
                     Outside& outside) { EXPECT_EQ(slurp(outside.path() / "target"), preset_records); }},
        {.name = "the admin's own dangling link",
         .arrange = [](RunOptions& o,
                       Outside& outside) { o.setup = "ln -s '" + (outside.path() / "new").string() + "' qel.ini"; },
         .typed = preset_answers,
         .status = 0,
         .settings = std::nullopt,
         .errors = new_file,
         .check = [](const testing::BinaryRun&,
                     Outside& outside) { EXPECT_EQ(slurp(outside.path() / "new"), preset_records); }},
        {.name = "a FIFO nobody reads",
         .arrange = [](RunOptions& o, Outside&) { o.setup = "mkfifo qel.ini"; },
         .typed = preset_answers,
         .status = 255,
         .settings = std::nullopt,
         .errors = refused + "it is a FIFO that nobody reads\n"},
        {.name = "a FIFO with a reader",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 // Needs a reader before the run starts, or the FIFO is refused as in the row
                 // before. Opened for both reading and writing, it does not wait for a partner on
                 // Linux, and the records stay in the pipe's buffer after the run has ended. No
                 // note on a new or old file is expected, as a FIFO has no earlier settings to
                 // keep.
                 o.prepare = [&outside](const fs::path& run_dir) {
                     mkfifo((run_dir / "qel.ini").c_str(), 0600);
                     // Read and write, so that the reader never sees an end.
                     const int reader = open((run_dir / "qel.ini").c_str(), O_RDWR | O_NONBLOCK);
                     std::ofstream(outside.path() / "reader") << reader;
                 };
             },
         .typed = preset_answers,
         .status = 0,
         .settings = std::nullopt,
         .errors = "",
         .check =
             [](const testing::BinaryRun&, Outside& outside) {
                 // The records are still in the pipe because this descriptor has kept it open. It
                 // does not block, so an empty pipe gives -1 rather than a wait, and the condition
                 // below turns that into an empty string instead of a huge length.
                 const int reader = std::stoi(slurp(outside.path() / "reader"));
                 char bytes[8192];
                 const ssize_t n = read(reader, bytes, sizeof bytes);
                 close(reader);
                 EXPECT_EQ(std::string(bytes, n > 0 ? static_cast<std::size_t>(n) : 0U), preset_records);
             }},
        {.name = "a lock held by another process",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 // An flock belongs to the open file, so it lasts until the check closes this
                 // descriptor. The short earlier text must survive: a run that emptied the file
                 // before it tried the lock would leave nothing of it.
                 o.prepare = [&outside](const fs::path& run_dir) {
                     std::ofstream(run_dir / "qel.ini") << "gamemode 0\n";
                     const int other = open((run_dir / "qel.ini").c_str(), O_WRONLY);
                     flock(other, LOCK_EX);
                     std::ofstream(outside.path() / "other") << other;
                 };
             },
         .typed = preset_answers,
         .status = 255,
         .settings = "gamemode 0\n",
         .errors = refused + "a lock is held on it by another process\n",
         .check = [](const testing::BinaryRun&,
                     Outside& outside) { close(std::stoi(slurp(outside.path() / "other"))); }},

        // A link is followed only when neither it nor its directory is
        // another account's.
        {.name = "a link chain through a directory another user owns",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 // The chain is qel.ini, then shared/next, then the root-only file. The first link
                 // and the directory are the test user's own; the second link alone belongs to the
                 // other account, which is enough to refuse. The listing shows that no copy was
                 // made beside qel.ini either.
                 const auto account = testing::unprivileged_account();
                 const fs::path secret = root_only_file(outside);
                 fs::create_directory(outside.path() / "shared");
                 fs::create_symlink(secret, outside.path() / "shared" / "next");
                 give_away(outside.path() / "shared" / "next", account);
                 o.setup = "ln -s '" + (outside.path() / "shared" / "next").string() + "' qel.ini";
             },
         .typed = preset_answers,
         .status = 255,
         .settings = std::nullopt,
         .errors = refused +
                   "it leads through the symbolic link {outside}/shared/next, which belongs to another user (uid "
                   "65534); it is not followed\n",
         .check =
             [](const testing::BinaryRun& run, Outside& outside) {
                 expect_untouched(outside.path() / "secret");
                 EXPECT_EQ(run.files, "qel.ini\n");
             }},
        {.name = "a root link in a directory another user owns, on the way",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 // The reverse of the row above: the second link is the test user's own, but its
                 // directory belongs to the other account, which could have moved it there. The
                 // message names the directory as the reason instead of the link's owner.
                 const auto account = testing::unprivileged_account();
                 const fs::path secret = root_only_file(outside);
                 fs::create_directory(outside.path() / "shared");
                 fs::create_symlink(secret, outside.path() / "shared" / "next");
                 give_away(outside.path() / "shared", account);
                 o.setup = "ln -s '" + (outside.path() / "shared" / "next").string() + "' qel.ini";
             },
         .typed = preset_answers,
         .status = 255,
         .settings = std::nullopt,
         .errors = refused +
                   "it leads through the symbolic link {outside}/shared/next, in a directory that another user can "
                   "change ({outside}/shared, owned by uid 65534); it is not followed\n",
         .check = [](const testing::BinaryRun&, Outside& outside) { expect_untouched(outside.path() / "secret"); }},
        {.name = "a root link moved into the game directory",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 // The command itself does nothing. The row sets it for the effect on the run
                 // directory, which the message then gives as owned by uid 65534, while the link
                 // put into it is made by the test's own user. A link of root's is thus not enough
                 // when others can change the place it lies in.
                 const fs::path secret = root_only_file(outside);
                 o.setup_as_nobody = true;
                 o.setup = "true";
                 o.prepare = [secret](const fs::path& run_dir) { fs::create_symlink(secret, run_dir / "qel.ini"); };
             },
         .typed = preset_answers,
         .status = 255,
         .settings = std::nullopt,
         .errors = refused +
                   "it is a symbolic link in a directory that another user can change (the current directory, "
                   "owned by uid 65534); it is not followed\n",
         .check = [](const testing::BinaryRun&, Outside& outside) { expect_untouched(outside.path() / "secret"); }},
        {.name = "a link of root's followed by an unprivileged run",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 // The unprivileged run must get through the outside directory to the target, so
                 // others get the right to pass, and the target itself is given to the account so
                 // that it may write it. The link stays the test user's: a link that root made is
                 // followed by an ordinary user's run.
                 const auto account = testing::unprivileged_account();
                 fs::permissions(outside.path(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
                 write_old_settings(outside.path());
                 fs::rename(outside.path() / "qel.ini", outside.path() / "target");
                 give_away(outside.path() / "target", account);
                 o.unprivileged = true;
                 o.prepare = [&outside](const fs::path& run_dir) {
                     fs::create_symlink(outside.path() / "target", run_dir / "qel.ini");
                 };
             },
         .typed = preset_answers,
         .status = 0,
         .settings = std::nullopt,
         .errors = "qelini: the old settings were kept in qel.ini.old in {dir} (mv qel.ini.old qel.ini brings them "
                   "back; qelini --diff shows what changed)\n",
         .check = [](const testing::BinaryRun&,
                     Outside& outside) { EXPECT_EQ(slurp(outside.path() / "target"), preset_records); }},
        {.name = "a link into a folder that does not exist",
         .arrange = [](RunOptions& o, Outside&) { o.setup = "ln -s missing/x qel.ini"; },
         .typed = preset_answers,
         .status = 255,
         .settings = std::nullopt,
         .errors = refused + "cannot reach missing: No such file or directory\n",
         .check = [](const testing::BinaryRun& run, Outside&) { EXPECT_EQ(run.files, "qel.ini\n"); }},
        {.name = "a link to itself",
         .arrange = [](RunOptions& o, Outside&) { o.setup = "ln -s qel.ini qel.ini"; },
         .typed = preset_answers,
         .status = 255,
         .settings = std::nullopt,
         .errors = refused + "it leads through more than 40 symbolic links\n"},

        // The game's account owns the directory and moved in a file of a
        // third account, which it could not have written: root's run does
        // not write it. The game's own file there is written as ever.
        {.name = "a file of a third account moved into the game's directory",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // The directory goes to uid 2000 and the file to uid 3000, so the file's owner is
                 // neither the run's user nor the directory's owner. The numbers need no accounts
                 // behind them, but changing owners does need root.
                 o.prepare = [](const fs::path& run_dir) {
                     testing::put(run_dir / "qel.ini", precious);
                     if (chown(run_dir.c_str(), 2000, 2000) != 0 ||
                         chown((run_dir / "qel.ini").c_str(), 3000, 3000) != 0) {
                         throw std::runtime_error("chown failed");
                     }
                 };
             },
         .typed = preset_answers,
         .status = 255,
         .settings = precious,
         .errors = refused +
                   "it belongs to uid 3000, neither to this run's user nor to its directory's owner, and lies in a "
                   "directory that another user can change (the current directory, owned by uid 2000): another "
                   "account may have put it there; it is not written\n"},
        // A member made it, in a group's directory without setgid: its group
        // is the member's own. nobody's primary group is nogroup (65534).
        {.name = "a member's file in a directory the group shares",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // The directory is root's with mode 0775 and group 65534; the file's owner,
                 // 65534, has that group as its primary one, while the file's own group is 3000.
                 // It is written all the same, so membership has to be found from the owner and
                 // not from the file's group.
                 o.prepare = [](const fs::path& run_dir) {
                     write_old_settings(run_dir);
                     if (chown(run_dir.c_str(), 0, 65534) != 0 || chmod(run_dir.c_str(), 0775) != 0 ||
                         chown((run_dir / "qel.ini").c_str(), 65534, 3000) != 0) {
                         throw std::runtime_error("chown failed");
                     }
                 };
             },
         .typed = preset_answers,
         .status = 0,
         .settings = preset_records,
         .errors = old_kept},
        // The group's directory is the game account's; the file is an
        // account's that is no member: the game account may have moved it in.
        {.name = "a file of no member in a directory the group shares",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // The counterpart: the file's group is the directory's, as setgid would make it,
                 // but its owner 3000 is no member. A matching group on the file therefore must
                 // not pass for membership, and the directory's owner, 2000, is named as the one
                 // who can change it.
                 o.prepare = [](const fs::path& run_dir) {
                     testing::put(run_dir / "qel.ini", precious);
                     if (chown(run_dir.c_str(), 2000, 65534) != 0 || chmod(run_dir.c_str(), 02775) != 0 ||
                         chown((run_dir / "qel.ini").c_str(), 3000, 65534) != 0) {
                         throw std::runtime_error("chown failed");
                     }
                 };
             },
         .typed = preset_answers,
         .status = 255,
         .settings = precious,
         .errors = refused +
                   "it belongs to uid 3000, neither to this run's user nor to its directory's owner, and lies in a "
                   "directory that another user can change (the current directory, owned by uid 2000): another "
                   "account may have put it there; it is not written\n"},
        {.name = "a file of a third account in a directory every user may change",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // The directory keeps its owner and gets mode 0777, so the refusal rests on the
                 // mode alone. The message says "writable by every user" where the rows above name
                 // an owner.
                 o.prepare = [](const fs::path& run_dir) {
                     testing::put(run_dir / "qel.ini", precious);
                     if (chmod(run_dir.c_str(), 0777) != 0 || chown((run_dir / "qel.ini").c_str(), 3000, 0) != 0) {
                         throw std::runtime_error("chown failed");
                     }
                 };
             },
         .typed = preset_answers,
         .status = 255,
         .settings = precious,
         .errors = refused +
                   "it belongs to uid 3000, neither to this run's user nor to its directory's owner, and lies in a "
                   "directory that another user can change (the current directory, writable by every user): another "
                   "account may have put it there; it is not written\n"},
        {.name = "the game's own file in the game's directory",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // File and directory have the same owner, uid 2000. Whoever could have put the
                 // file there owns it already, so root's run writes it and keeps the old settings
                 // as usual.
                 o.prepare = [](const fs::path& run_dir) {
                     write_old_settings(run_dir);
                     if (chown(run_dir.c_str(), 2000, 2000) != 0 ||
                         chown((run_dir / "qel.ini").c_str(), 2000, 2000) != 0) {
                         throw std::runtime_error("chown failed");
                     }
                 };
             },
         .typed = preset_answers,
         .status = 0,
         .settings = preset_records,
         .errors = old_kept},
        // Root's own link to a file under a killed run's temporary name: the
        // file the run holds is not removed as a killed run's copy.
        {.name = "qel.ini a link to a file under a killed run's temporary name",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // The one file is both the source of the copy and the target of the answers.
                 // Removing it because of its name would lose the old settings and leave the link
                 // without a file, so inspect looks at both: the file must hold the new records,
                 // and qel.ini.old the old ones.
                 o.prepare = [](const fs::path& run_dir) {
                     std::ofstream(run_dir / ".qel.ini.old.2147483647.0") << "gamemode 0\n" + later_records;
                     fs::create_symlink(".qel.ini.old.2147483647.0", run_dir / "qel.ini");
                 };
                 o.inspect = [](const fs::path& run_dir) {
                     EXPECT_EQ(slurp(run_dir / ".qel.ini.old.2147483647.0"), preset_records);
                     EXPECT_EQ(slurp(run_dir / "qel.ini.old"), "gamemode 0\n" + later_records);
                 };
             },
         .typed = preset_answers,
         .status = 0,
         .settings = std::nullopt,
         .errors = old_kept},
        // Root's own link to the copy's name: the copy would take the name
        // of the file the answers go to.
        {.name = "qel.ini a link to qel.ini.old",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // Copying would replace the file the link leads to while the run holds it open,
                 // and emptying it would destroy the copy. The refusal must leave both the text
                 // and the link as they were.
                 o.prepare = [](const fs::path& run_dir) {
                     std::ofstream(run_dir / "qel.ini.old") << "gamemode 0\n" + later_records;
                     fs::create_symlink("qel.ini.old", run_dir / "qel.ini");
                 };
                 o.inspect = [](const fs::path& run_dir) {
                     EXPECT_EQ(slurp(run_dir / "qel.ini.old"), "gamemode 0\n" + later_records);
                     EXPECT_TRUE(fs::is_symlink(run_dir / "qel.ini"));
                 };
             },
         .typed = preset_answers,
         .status = 255,
         .settings = std::nullopt,
         .errors = refused +
                   "it is qel.ini.old itself (a symbolic link leads there), where its copy would go, so it is left as "
                   "it was; make qel.ini a file of its own to go on\n"},

        // The same when the copy's name is free: the file the run would
        // create there is created and removed again.
        {.name = "qel.ini a link to a qel.ini.partial that is not there",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // A link that leads nowhere is normally allowed, and its target is created. Here
                 // that target has the name of a copy, so the run is refused; a link that leads
                 // nowhere still counts in the listing, while a created qel.ini.partial would add
                 // a second line.
                 o.prepare = [](const fs::path& run_dir) {
                     fs::create_symlink("qel.ini.partial", run_dir / "qel.ini");
                 };
             },
         .typed = preset_answers,
         .status = 255,
         .settings = std::nullopt,
         .errors = refused +
                   "it is qel.ini.partial itself (a symbolic link leads there), where its copy would go, so it is "
                   "left as it was; make qel.ini a file of its own to go on\n",
         .check = [](const testing::BinaryRun& run, Outside&) { EXPECT_EQ(run.files, "qel.ini\n"); }},
        // Root's own link to a file of its own, with an earlier copy beside:
        // the copy replaces that copy, as for a plain file.
        {.name = "qel.ini a link to a file of its own, an earlier qel.ini.old beside",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // The mode tells the texts apart: 0 in the file to be overwritten, 2 in the older
                 // copy. Afterwards qel.ini.old holds the text with 0, so the older copy was
                 // replaced, and the link is still a link with the new records behind it.
                 o.prepare = [](const fs::path& run_dir) {
                     std::ofstream(run_dir / "real.ini") << "gamemode 0\n" + later_records;
                     std::ofstream(run_dir / "qel.ini.old") << "gamemode 2\n" + later_records;
                     fs::create_symlink("real.ini", run_dir / "qel.ini");
                 };
                 o.inspect = [](const fs::path& run_dir) {
                     EXPECT_EQ(slurp(run_dir / "real.ini"), preset_records);
                     EXPECT_EQ(slurp(run_dir / "qel.ini.old"), "gamemode 0\n" + later_records);
                     EXPECT_TRUE(fs::is_symlink(run_dir / "qel.ini"));
                 };
             },
         .typed = preset_answers,
         .status = 0,
         .settings = std::nullopt,
         .errors = old_kept},

        // A refusal for permissions says whose the file or the directory is.
        {.name = "a qel.ini of root's, run by the game's account",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // The result is not needed; the call is made because it skips the row, by
                 // throwing, where no unprivileged account can be had. The file is made by the
                 // test's own user, which is why the message names root.
                 testing::unprivileged_account();
                 o.unprivileged = true;
                 o.prepare = [](const fs::path& run_dir) { testing::put(run_dir / "qel.ini", precious); };
             },
         .typed = preset_answers,
         .status = 255,
         .settings = precious,
         .errors = refused + "Permission denied (qel.ini belongs to root)\n"},
        {.name = "a directory of root's, run by the game's account",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // The account can enter the directory but not create a file in it. The message
                 // names the directory and not qel.ini, which does not exist, and the empty
                 // listing shows that nothing was left behind.
                 testing::unprivileged_account();
                 o.unprivileged = true;
                 o.prepare = [](const fs::path& run_dir) {
                     if (chown(run_dir.c_str(), 0, 0) != 0) {
                         throw std::runtime_error("chown failed");
                     }
                 };
             },
         .typed = preset_answers,
         .status = 255,
         .settings = std::nullopt,
         .errors = refused + "Permission denied (the directory belongs to root)\n",
         .check = [](const testing::BinaryRun& run, Outside&) { EXPECT_EQ(run.files, ""); }},
        // The copy's own failure, in the system's words: in a sticky
        // directory the run may not rename over root's file.
        {.name = "a qel.ini.partial of root's in a sticky directory, run by the game's account",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // With mode 01777 the account may create files beside root's, but the sticky bit
                 // lets it rename over a file only if it owns that file or the directory. The
                 // one-line qel.ini is incomplete, so its copy has to go to qel.ini.partial, which
                 // is root's. The account's own qel.ini could be written, yet must keep its text
                 // when the copy fails.
                 const auto account = testing::unprivileged_account();
                 o.unprivileged = true;
                 o.prepare = [account](const fs::path& run_dir) {
                     testing::put(run_dir / "qel.ini", "gamemode 0\n");
                     testing::put(run_dir / "qel.ini.partial", precious);
                     if (chown(run_dir.c_str(), 0, 0) != 0 || chmod(run_dir.c_str(), 01777) != 0 ||
                         chown((run_dir / "qel.ini").c_str(), account.uid, account.gid) != 0) {
                         throw std::runtime_error("cannot set the directory up");
                     }
                 };
             },
         .typed = preset_answers,
         .status = 255,
         .settings = "gamemode 0\n",
         .errors = refused +
                   "what it holds cannot be kept in qel.ini.partial (Operation not permitted), so it is left as it "
                   "was; free some space, move what is in the way of qel.ini.partial, or keep qel.ini elsewhere and "
                   "empty it (: > qel.ini) to go on\n",
         .check =
             [](const testing::BinaryRun& run, Outside&) {
                 // The copy is first made under a temporary name and then renamed, so the failed
                 // rename could leave that name behind. The listing allows for the two files the
                 // row began with and no third.
                 EXPECT_EQ(run.files, "qel.ini\nqel.ini.partial\n") << "the temporary copy is removed";
                 EXPECT_EQ(run.settings, "gamemode 0\n");
             }},

        // Files that must not be written, or only by their owner.
        {.name = "a hard link to a root-only file",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 // Both names lead to the same file, so root's run could write it, and no check of
                 // links would notice, since a hard link looks like a plain file. What gives it
                 // away is the count of names, 2. The text read under the name qel.ini is
                 // therefore the root-only file's own.
                 const fs::path secret = root_only_file(outside);
                 o.prepare = [secret](const fs::path& run_dir) { fs::create_hard_link(secret, run_dir / "qel.ini"); };
             },
         .typed = preset_answers,
         .status = 255,
         .settings = precious,
         .errors =
             refused + "it has 2 names (hard links); writing it would change the file under its other names too\n",
         .check =
             [](const testing::BinaryRun& run, Outside& outside) {
                 expect_untouched(outside.path() / "secret");
                 EXPECT_EQ(run.files, "qel.ini\n") << "no qel.ini.old either";
             }},
        {.name = "a block device",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 // The node lies outside and qel.ini is a link of the test user's own to it. The
                 // link passes the rules for links, so it is the kind of the file at its end that
                 // refuses the run.
                 make_device(outside.path() / "block", S_IFBLK, 7, 250);
                 o.setup = "ln -s '" + (outside.path() / "block").string() + "' qel.ini";
             },
         .typed = preset_answers,
         .status = 255,
         .settings = std::nullopt,
         .errors = refused + "it is a block device\n"},
        {.name = "a device without a driver",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 make_device(outside.path() / "nodriver", S_IFCHR, 240, 250);
                 o.setup = "ln -s '" + (outside.path() / "nodriver").string() + "' qel.ini";
             },
         .typed = preset_answers,
         .status = 255,
         .settings = std::nullopt,
         .errors = refused + "it is a device without a driver\n"},
        {.name = "a socket",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // Binding is what creates the socket's name in the directory, and closing the
                 // descriptor does not remove it, so the run finds a socket that nobody listens
                 // on. The address is zeroed first and the path copied into one byte less than its
                 // field, which leaves a terminating zero.
                 o.prepare = [](const fs::path& run_dir) {
                     const int server = socket(AF_UNIX, SOCK_STREAM, 0);
                     sockaddr_un address{};
                     address.sun_family = AF_UNIX;
                     const std::string path = (run_dir / "qel.ini").string();
                     path.copy(address.sun_path, sizeof address.sun_path - 1);
                     if (bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                         throw testing::RunSkipped("no socket can be bound at " + path);
                     }
                     close(server);
                 };
             },
         .typed = preset_answers,
         .status = 255,
         .settings = std::nullopt,
         .errors = refused + "it is a socket\n"},
        {.name = "a FIFO planted by another user, with a reader",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 // The FIFO is given a reader on purpose: without one it would be refused for
                 // that, and the row could not show that its owner is reason enough. The check
                 // closes the reader, whose number was kept outside.
                 const auto account = testing::unprivileged_account();
                 o.setup_as_nobody = true;
                 o.setup = "true";
                 o.prepare = [&outside, account](const fs::path& run_dir) {
                     mkfifo((run_dir / "qel.ini").c_str(), 0666);
                     give_away(run_dir / "qel.ini", account);
                     keep_descriptor(outside, "reader", open((run_dir / "qel.ini").c_str(), O_RDWR | O_NONBLOCK));
                 };
             },
         .typed = preset_answers,
         .status = 255,
         .settings = std::nullopt,
         .errors = refused + "it is a FIFO that belongs to another user (uid 65534)\n",
         .check = [](const testing::BinaryRun&, Outside& outside) { close(kept_descriptor(outside, "reader")); }},
        {.name = "the character device /dev/null, also as standard output",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // Here qel.ini and standard output are the same device, which for a regular file
                 // would be refused. Nothing written to this device can mix with anything, so the
                 // run goes on with status 0. A device has no earlier settings, hence no note.
                 o.setup = "ln -s /dev/null qel.ini";
                 o.output = Output::discarded;
             },
         .typed = preset_answers,
         .status = 0,
         .settings = std::nullopt,
         .errors = ""},

        // Standard input.
        {.name = "standard input is qel.ini",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // The file holds the very answers the run would read, and opening it for writing
                 // would empty them before the first question. The listing shows that no copy is
                 // made of them before the refusal.
                 o.prepare = [](const fs::path& run_dir) { std::ofstream(run_dir / "qel.ini") << preset_answers; };
                 o.input = Input::settings_file;
             },
         .typed = "",
         .status = 255,
         .settings = preset_answers,
         .errors = refused + "it is also the program's standard input\n",
         .check = [](const testing::BinaryRun& run, Outside&) { EXPECT_EQ(run.files, "qel.ini\n"); }},
        {.name = "standard input is a FIFO qel.ini",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // A FIFO has two ends, and a run that read and wrote the same one would take its
                 // own records for answers. The reason expected is that it is standard input, not
                 // that nobody reads it.
                 o.setup = "mkfifo qel.ini";
                 o.input = Input::settings_fifo;
             },
         .typed = "",
         .status = 255,
         .settings = std::nullopt,
         .errors = refused + "it is also the program's standard input\n"},

        // Locks and leases.
        {.name = "a shared lock held by a reader",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 // Shared locks get on with one another, so this row shows that the run asks for
                 // more than one of those: it needs the file for itself, and a mere reader's lock
                 // refuses it with the same message as an exclusive one.
                 o.prepare = [&outside](const fs::path& run_dir) {
                     std::ofstream(run_dir / "qel.ini") << "gamemode 0\n";
                     const int reader = open((run_dir / "qel.ini").c_str(), O_RDONLY);
                     flock(reader, LOCK_SH);
                     keep_descriptor(outside, "reader", reader);
                 };
             },
         .typed = preset_answers,
         .status = 255,
         .settings = "gamemode 0\n",
         .errors = refused + "a lock is held on it by another process\n",
         .check = [](const testing::BinaryRun&, Outside& outside) { close(kept_descriptor(outside, "reader")); }},
        // A record lock of another program refuses the run as an flock does,
        // and names no run: lockf's lock reaches the run mark from below.
        {.name = "a record lock (lockf) held by another program",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 // Length 0 from the start of the file covers all offsets, however large. Such a
                 // lock belongs to the process and is dropped when the process closes any
                 // descriptor of the file, so the text is written and that stream closed before
                 // the lock is taken. A child does not inherit it, so the run meets it as another
                 // process's.
                 o.prepare = [&outside](const fs::path& run_dir) {
                     std::ofstream(run_dir / "qel.ini") << "gamemode 0\n";
                     const int holder = open((run_dir / "qel.ini").c_str(), O_RDWR);
                     EXPECT_EQ(lockf(holder, F_LOCK, 0), 0);
                     keep_descriptor(outside, "holder", holder);
                 };
             },
         .typed = preset_answers,
         .status = 255,
         .settings = "gamemode 0\n",
         .errors = refused + "a lock is held on it by another process\n",
         .check = [](const testing::BinaryRun&, Outside& outside) { close(kept_descriptor(outside, "holder")); }},
        {.name = "an open file description lock on one byte held by another program",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 // Belongs to the open file instead of the process and covers byte 0 alone, for
                 // reading. The structure is zeroed because the system demands a pid of 0 in a
                 // request of this kind. Even one byte locked against writing is enough to refuse
                 // the run.
                 o.prepare = [&outside](const fs::path& run_dir) {
                     std::ofstream(run_dir / "qel.ini") << "gamemode 0\n";
                     const int holder = open((run_dir / "qel.ini").c_str(), O_RDWR);
                     struct flock first {};
                     first.l_type = F_RDLCK;
                     first.l_whence = SEEK_SET;
                     first.l_len = 1;
                     EXPECT_EQ(fcntl(holder, F_OFD_SETLK, &first), 0);
                     keep_descriptor(outside, "holder", holder);
                 };
             },
         .typed = preset_answers,
         .status = 255,
         .settings = "gamemode 0\n",
         .errors = refused + "a lock is held on it by another process\n",
         .check = [](const testing::BinaryRun&, Outside& outside) { close(kept_descriptor(outside, "holder")); }},
        {.name = "an flock and a lockf held by another program: not a run",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 // The two kinds of lock do not see each other on Linux, so one process can hold
                 // both. Together they look more like a run than either does alone, but the
                 // message must still speak of another process and not of another run.
                 o.prepare = [&outside](const fs::path& run_dir) {
                     std::ofstream(run_dir / "qel.ini") << "gamemode 0\n";
                     const int holder = open((run_dir / "qel.ini").c_str(), O_RDWR);
                     EXPECT_EQ(flock(holder, LOCK_EX), 0);
                     EXPECT_EQ(lockf(holder, F_LOCK, 0), 0);
                     keep_descriptor(outside, "holder", holder);
                 };
             },
         .typed = preset_answers,
         .status = 255,
         .settings = "gamemode 0\n",
         .errors = refused + "a lock is held on it by another process\n",
         .check = [](const testing::BinaryRun&, Outside& outside) { close(kept_descriptor(outside, "holder")); }},
        // A classic record lock has a process: on the run mark's byte, even
        // with an flock, it is not a run's mark.
        {.name = "an flock and a classic record lock on the run mark's byte: not a run",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 o.prepare = [&outside](const fs::path& run_dir) {
                     std::ofstream(run_dir / "qel.ini") << "gamemode 0\n";
                     const int holder = open((run_dir / "qel.ini").c_str(), O_RDWR);
                     EXPECT_EQ(flock(holder, LOCK_EX), 0);
                     struct flock mark {};
                     mark.l_type = F_WRLCK;
                     mark.l_whence = SEEK_SET;
                     // One byte, the last but one that an offset can name. Its exact place matters
                     // to the row: it must be the byte of the run mark, so that what tells the two
                     // apart is the kind of lock, here one that belongs to a process.
                     mark.l_start = std::numeric_limits<off_t>::max() - 1;
                     mark.l_len = 1;
                     EXPECT_EQ(fcntl(holder, F_SETLK, &mark), 0);
                     keep_descriptor(outside, "holder", holder);
                 };
             },
         .typed = preset_answers,
         .status = 255,
         .settings = "gamemode 0\n",
         .errors = refused + "a lock is held on it by another process\n",
         .check = [](const testing::BinaryRun&, Outside& outside) { close(kept_descriptor(outside, "holder")); }},
        {.name = "a classic record lock on the last byte of all held by another program",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 o.prepare = [&outside](const fs::path& run_dir) {
                     std::ofstream(run_dir / "qel.ini") << "gamemode 0\n";
                     const int holder = open((run_dir / "qel.ini").c_str(), O_RDWR);
                     struct flock last {};
                     last.l_type = F_RDLCK;
                     last.l_whence = SEEK_SET;
                     // The highest offset there is, one past the byte of the run mark. The row
                     // shows that the run looks for locks up to the very end of the range and not
                     // just up to its own mark.
                     last.l_start = std::numeric_limits<off_t>::max();
                     last.l_len = 1;
                     EXPECT_EQ(fcntl(holder, F_SETLK, &last), 0);
                     keep_descriptor(outside, "holder", holder);
                 };
             },
         .typed = preset_answers,
         .status = 255,
         .settings = "gamemode 0\n",
         .errors = refused + "a lock is held on it by another process\n",
         .check = [](const testing::BinaryRun&, Outside& outside) { close(kept_descriptor(outside, "holder")); }},
        {.name = "a lease held by another process is waited for",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 // The run's attempt to open the file for writing starts the break of the lease,
                 // and the holder then lets go by itself. The announcement must come before the
                 // note on the old settings, since nothing can be copied or emptied until the wait
                 // is over.
                 o.prepare = [&outside](const fs::path& run_dir) {
                     write_old_settings(run_dir);
                     keep_descriptor(outside, "holder", hold_lease(run_dir / "qel.ini"));
                 };
             },
         .typed = preset_answers,
         .status = 0,
         .settings = preset_records,
         .errors = "qelini: qel.ini in {dir} is held by another program (a lease); waiting for it to let go, " +
                   lease_wait_limit() + "\n" + old_kept,
         .check =
             [](const testing::BinaryRun&, Outside& outside) {
                 // The holder has given up its lease but is still alive as a child of the test. It
                 // is killed and then waited for, so that it neither runs on nor stays behind as a
                 // dead entry.
                 const pid_t holder = kept_descriptor(outside, "holder");
                 kill(holder, SIGKILL);
                 waitpid(holder, nullptr, 0);
             }},

        // The holder removes the file before it lets go, as a refused run
        // removes the file it created: the run opens what the name leads to
        // then, not the removed file.
        // The name leads to another file once the wait is over: that one is
        // the settings file now, opened again from the start.
        {.name = "a lease holder that puts another file in its place before it lets go",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 // Two texts tell the files apart: the leased one holds complete settings, which
                 // would go to qel.ini.old, while the replacement is incomplete and goes to
                 // qel.ini.partial. Finding "replacement" there shows that the name was opened
                 // afresh after the wait.
                 o.prepare = [&outside](const fs::path& run_dir) {
                     write_old_settings(run_dir);
                     keep_descriptor(outside, "holder",
                                     hold_lease(run_dir / "qel.ini", testing::AtLeaseBreak::replace_then_let_go));
                 };
                 o.inspect = [](const fs::path& run_dir) {
                     EXPECT_EQ(slurp(run_dir / "qel.ini.partial"), "replacement\n");
                 };
             },
         .typed = preset_answers,
         .status = 0,
         .settings = preset_records,
         .errors = "qelini: qel.ini in {dir} is held by another program (a lease); waiting for it to let go, " +
                   lease_wait_limit() + "\n" + partial_kept,
         .check =
             [](const testing::BinaryRun&, Outside& outside) {
                 const pid_t holder = kept_descriptor(outside, "holder");
                 kill(holder, SIGKILL);
                 waitpid(holder, nullptr, 0);
             }},
        {.name = "a lease holder that removes the file before it lets go",
         .arrange =
             [](RunOptions& o, Outside& outside) {
                 // With the name gone when the wait ends, the run creates a new file, and its note
                 // says that there was no earlier qel.ini. The complete settings seen before the
                 // wait are not kept, since the file that held them was no longer under the name.
                 o.prepare = [&outside](const fs::path& run_dir) {
                     write_old_settings(run_dir);
                     keep_descriptor(outside, "holder",
                                     hold_lease(run_dir / "qel.ini", testing::AtLeaseBreak::remove_then_let_go));
                 };
             },
         .typed = preset_answers,
         .status = 0,
         .settings = preset_records,
         .errors = "qelini: qel.ini in {dir} is held by another program (a lease); waiting for it to let go, " +
                   lease_wait_limit() + "\n" + new_file,
         .check =
             [](const testing::BinaryRun&, Outside& outside) {
                 const pid_t holder = kept_descriptor(outside, "holder");
                 kill(holder, SIGKILL);
                 waitpid(holder, nullptr, 0);
             }},

        // Memory runs short. A million empty lines cost the copy's check
        // nothing; a reading of them that cannot go on says so, and aborts
        // nothing.
        {.name = "a qel.ini of a million empty lines, under a small memory limit",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // The file is one MiB of line ends, so it has a million lines and not one record.
                 // It counts as incomplete and must be copied byte by byte within 64 MiB of
                 // address space, which storing each line apart would exceed.
                 o.memory_limit = small_memory;
                 o.setup = "head -c 1048576 /dev/zero | tr '\\0' '\\n' > qel.ini";
             },
         .typed = preset_answers,
         .status = 0,
         .settings = preset_records,
         .errors = partial_kept},
        {.name = "--show of a million empty lines, under a small memory limit",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // The same text read by --show, which does need the lines. The expected end is an
                 // orderly one, with a message and status 255, where an exception that nobody
                 // catches would end the program by a signal.
                 o.memory_limit = small_memory;
                 o.setup = "head -c 1048576 /dev/zero | tr '\\0' '\\n' > lines";
                 o.arguments = {"--show", "lines"};
             },
         .typed = "",
         .status = 255,
         .settings = std::nullopt,
         .errors = "qelini: not enough memory to go on\n"},

        // Descriptors run out.
        {.name = "three descriptors at most, standard output closed",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // A limit of 3 allows the numbers 0 to 2. The closed standard output leaves
                 // number 1 free, /dev/null takes it, and nothing remains for the current
                 // directory, which is the first thing the run has to open.
                 o.open_files_limit = 3;
                 o.output = Output::closed;
             },
         .typed = preset_answers,
         .status = 255,
         .settings = std::nullopt,
         .errors = refused +
                   "cannot open the current directory: the program may not open another file (Too many open files)\n",
         .check = [](const testing::BinaryRun& run, Outside&) { EXPECT_EQ(run.files, ""); }},
        {.name = "one descriptor at most, standard output closed: /dev/null cannot take its place",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // The limit bounds the numbers of new descriptors, not those already open. With 1
                 // as the limit the sole number allowed is 0, which is in use, so even /dev/null
                 // cannot fill the gap at number 1, and the run stops before it has looked at the
                 // directory.
                 o.open_files_limit = 1;
                 o.output = Output::closed;
             },
         .typed = preset_answers,
         .status = 255,
         .settings = std::nullopt,
         .errors = "qelini: a standard stream is closed and /dev/null cannot take its place (Too many open files); "
                   "nothing was changed\n",
         .check = [](const testing::BinaryRun& run, Outside&) { EXPECT_EQ(run.files, ""); }},
        {.name = "one descriptor at most, standard error closed: refused without a word",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // As in the row above, but the stream that is missing is the one for messages, so
                 // the status alone tells of the refusal.
                 o.open_files_limit = 1;
                 o.errors_closed = true;
             },
         .typed = preset_answers,
         .status = 255,
         .settings = std::nullopt,
         .errors = "",
         .check = [](const testing::BinaryRun& run, Outside&) { EXPECT_EQ(run.files, ""); }},
        {.name = "five descriptors at most, standard output closed: the new qel.ini is removed",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // Beside the three standard numbers, 3 and 4 are left. That is enough to create
                 // qel.ini but not for what the opening still has to do, so the run must take the
                 // new file away again; the empty listing shows that it did.
                 o.open_files_limit = 5;
                 o.output = Output::closed;
             },
         .typed = preset_answers,
         .status = 255,
         .settings = std::nullopt,
         .errors = refused + "the program may not open another file (Too many open files)\n",
         .check = [](const testing::BinaryRun& run, Outside&) { EXPECT_EQ(run.files, ""); }},
        // The copy of the old settings needs one descriptor beyond the
        // current directory, the held directory and qel.ini at a time: the
        // listing's, the read's, the copy's and the sync's each closed before
        // the next is opened.
        {.name = "seven descriptors at most: the old settings are kept and the run writes",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // Numbers 0 to 2 are the standard streams, 3 to 5 go to the two directories and
                 // qel.ini, and 6 is the single spare one. A change that holds two of the helper
                 // descriptors at the same time, or leaves one open, fails this row.
                 o.open_files_limit = 7;
                 o.prepare = write_old_settings;
             },
         .typed = preset_answers,
         .status = 0,
         .settings = preset_records,
         .errors = old_kept,
         .check = [](const testing::BinaryRun& run, Outside&) { EXPECT_EQ(run.files, "qel.ini\nqel.ini.old\n"); }},
        {.name = "seven descriptors at most: --set keeps the old settings and sets",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // --set takes another way to the same copy and must manage with the same single
                 // spare descriptor. Setting gamemode from 0 to 1 turns the old text into the
                 // preset's records, so these serve as the expected file.
                 o.open_files_limit = 7;
                 o.prepare = write_old_settings;
                 o.arguments = {"--set", "gamemode=1"};
             },
         .typed = "",
         .status = 0,
         .settings = preset_records,
         .errors = old_kept,
         .check = [](const testing::BinaryRun& run, Outside&) { EXPECT_EQ(run.files, "qel.ini\nqel.ini.old\n"); }},

        // The options' own output.
        {.name = "--version on a full standard output",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // Has status 1 for a failed write, where the modes that read settings have 3. The
                 // write is expected to be reported although a short text sits in a buffer at
                 // first: the device refuses it when the buffer is flushed.
                 o.arguments = {"--version"};
                 o.output = Output::device_full;
             },
         .typed = "",
         .status = 1,
         .settings = std::nullopt,
         .errors = "qelini: cannot write the version: No space left on device\n",
         .check = [](const testing::BinaryRun& run, Outside&) { EXPECT_EQ(run.files, ""); }},
        {.name = "--help on a closed standard output",
         .arrange =
             [](RunOptions& o, Outside&) {
                 o.arguments = {"--help"};
                 o.output = Output::closed;
             },
         .typed = "",
         .status = 1,
         .settings = std::nullopt,
         .errors = "qelini: cannot write the help: Bad file descriptor\n"},
        {.name = "--show on a full standard output",
         .arrange =
             [](RunOptions& o, Outside&) {
                 o.arguments = {"--show"};
                 o.prepare = write_old_settings;
                 o.output = Output::device_full;
             },
         .typed = "",
         .status = 3,
         .settings = "gamemode 0\n" + later_records,
         .errors = "qelini: cannot write the meaning of the settings: No space left on device\n"},
        // The /dev/null put in place of a closed standard input is not what
        // the readers were given: they say it was closed, as the dialogue does.
        {.name = "--show - on a closed standard input",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // Reading /dev/null in its place would look like empty input, and the user would
                 // be told about missing settings instead of a closed stream. The text of the
                 // system's own error is expected.
                 o.arguments = {"--show", "-"};
                 o.input = Input::closed;
             },
         .typed = "",
         .status = 255,
         .settings = std::nullopt,
         .errors = "qelini: cannot read standard input: Bad file descriptor\n"},
        {.name = "--show /dev/stdin on a closed standard input",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // The path names the same stream as "-" does, and opening it would succeed
                 // because of the /dev/null behind it. The message keeps the name as it was given
                 // on the command line.
                 o.arguments = {"--show", "/dev/stdin"};
                 o.input = Input::closed;
             },
         .typed = "",
         .status = 255,
         .settings = std::nullopt,
         .errors = "qelini: cannot read /dev/stdin: Bad file descriptor\n"},
        {.name = "--diff - on a closed standard input",
         .arrange =
             [](RunOptions& o, Outside&) {
                 o.arguments = {"--diff", "-", "qel.ini"};
                 o.prepare = write_old_settings;
                 o.input = Input::closed;
             },
         .typed = "",
         .status = 255,
         .settings = "gamemode 0\n" + later_records,
         .errors = "qelini: cannot read standard input: Bad file descriptor\n"},
        {.name = "--answers on a closed standard output",
         .arrange =
             [](RunOptions& o, Outside&) {
                 o.arguments = {"--answers"};
                 o.prepare = write_old_settings;
                 o.output = Output::closed;
             },
         .typed = "",
         .status = 3,
         .settings = "gamemode 0\n" + later_records,
         .errors = "qelini: cannot write the answers: Bad file descriptor\n"},
        // A reader that went away ends a reading mode by SIGPIPE, silently.
        {.name = "--show on a pipe nobody reads",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // Printing modes let SIGPIPE end them, which a shell shows as 128 plus the
                 // signal's number. The dialogue differs: its row with the same broken pipe goes
                 // on to status 0, since its purpose is the file and not the text on the screen.
                 o.arguments = {"--show"};
                 o.prepare = write_old_settings;
                 o.output = Output::broken_pipe;
             },
         .typed = "",
         .status = 128 + SIGPIPE,
         .settings = "gamemode 0\n" + later_records,
         .errors = ""},
        {.name = "--diff on a pipe nobody reads",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // The earlier file has gamemode 0 and the text on standard input has 1, so there
                 // is a difference to print. Two equal texts might write nothing and never meet
                 // the broken pipe.
                 o.arguments = {"--diff", "-"};
                 o.prepare = write_old_settings;
                 o.output = Output::broken_pipe;
             },
         .typed = preset_records,
         .status = 128 + SIGPIPE,
         .settings = "gamemode 0\n" + later_records,
         .errors = ""},
        {.name = "--diff on a full standard output",
         .arrange =
             [](RunOptions& o, Outside&) {
                 o.arguments = {"--diff", "-"};
                 o.prepare = write_old_settings;
                 o.output = Output::device_full;
             },
         .typed = "gamemode 1\n" + later_records,
         .status = 3,
         .settings = "gamemode 0\n" + later_records,
         .errors = "qelini: cannot write the differences: No space left on device\n"},

        // Full disks and limits: the first failed block write ends the run.
        {.name = "a file-size limit",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // Two blocks of 4096 bytes fit; the third, from byte 8192, fails. Fourteen passes
                 // of 552 bytes and the next pingmax record end at byte 7987, and the following
                 // pingmin would pass 8192, so the file is cut back to 7987 bytes. Byte 12287, the
                 // last of the failed block, lies in a pingmax record, which the message names.
                 o.file_size_limit = 8192;
                 o.generated_input = &endless_passes;
             },
         .typed = "",
         .status = 255,
         // Cut back to the end of the last record written whole.
         .settings = file_size_records.substr(0, file_size_records.rfind('\n', 8191) + 1),
         .errors = new_file + wrote_block_failed(key_at(file_size_records, 12287), 8192, "File too large")},
        // The input ends first, then the last block cannot be written: the
        // line on the ended input does not say the file holds the answers.
        {.name = "input ended early, and the last block cannot be written",
         .arrange = [](RunOptions& o, Outside&) { o.file_size_limit = 1024; },
         .typed = "x" + testing::repeated(" " + long_pingmax + " " + long_pingmin + " 1.25 1.25 ok 0", 4),
         .status = 255,
         .settings = long_passes_records(4).substr(0, long_passes_records(4).rfind('\n', 1023) + 1),
         .errors = new_file + input_ended + "; there was no earlier qel.ini in {dir}\n" +
                   "qelini: qel.ini in {dir} was not written completely: File too large\n"},
        {.name = "qel.ini a link to /dev/full",
         .arrange =
             [](RunOptions& o, Outside&) {
                 // The device accepts the opening and refuses the first write, so the failed block
                 // is the one from byte 0. It is no regular file: no note on a new or old file is
                 // expected, and there is nothing to cut back.
                 o.setup = "ln -s /dev/full qel.ini";
                 o.generated_input = &endless_passes;
             },
         .typed = "",
         .status = 255,
         .settings = std::nullopt,
         .errors = wrote_block_failed(key_at(file_size_records, 4095), 0, "No space left on device")},
    };
}

// googletest finds this by the type of its argument and prints the row's name in a failure.
// Without it a row would be shown as the raw bytes of the structure.
void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

class Faults : public ::testing::TestWithParam<Fault> {};

// Runs one row in a fixed order: arrange, the conditions that skip it, the run itself, the
// comparisons and the row's own check. Apart from the skip, no step leaves the test early.
TEST_P(Faults, EndsWithTheRightStatusFileAndMessage) {
    const Fault& fault = GetParam();
    // Declared before the options and outside the try block, because the callbacks that arrange
    // stores refer to it and the checks still read from it. It has to outlive the run and is the
    // last of the three to go.
    Outside outside("qelini-outside");
    RunOptions options;
    testing::BinaryRun run;
    // Covers the run as well as arrange, since prepare callbacks are called within run_binary and
    // may also find that the machine lacks something. Other exceptions pass through and fail the
    // row.
    try {
        fault.arrange(options, outside);
#if !QELINI_PROGRAM_STATIC
        // A program linked to shared libraries needs a descriptor of its own
        // to load them before it runs at all.
        if (options.open_files_limit >= 0 && options.open_files_limit <= 2) {
            // Applies to limits of 0 to 2; a negative value means that the row sets none. The
            // static program is the one that runs the rows with a single descriptor.
            throw testing::RunSkipped("a dynamically linked program cannot start within " +
                                      std::to_string(options.open_files_limit) + " descriptors");
        }
#endif
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's runtime cannot start in so few descriptors (it
        // loops at start-up), and the first check of an object's type takes
        // a pipe, which a run at its limit does not have (the standard
        // stream that is closed holds /dev/null); the program's own handling
        // is tested without it.
        if (options.open_files_limit >= 0 && options.open_files_limit <= 7) {
            throw testing::RunSkipped("the sanitizers cannot run within " + std::to_string(options.open_files_limit) +
                                      " descriptors");
        }
        // Their shadow memory alone is terabytes of address space.
        if (options.memory_limit >= 0) {
            throw testing::RunSkipped("the sanitizers cannot run within a memory limit");
        }
#endif
        run = run_binary(fault.typed, options);
    } catch (const testing::RunSkipped& skipped) {
        // Ends the test here, so the comparisons are not made against a result that was never
        // filled in.
        GTEST_SKIP() << skipped.what();
    }
    EXPECT_EQ(run.status, fault.status);
    // Rows leave the text out when qel.ini is a link, a device or not there, or when they look at
    // it in another way.
    if (fault.settings) {
        EXPECT_EQ(run.settings, *fault.settings);
    }
    // A copy, because the rows are shared and constant. The outside directory gets its name when
    // the test runs, so the table can hold no more than the placeholder.
    std::string errors = fault.errors;
    for (auto at = errors.find("{outside}"); at != std::string::npos; at = errors.find("{outside}")) {
        // 9 is the length of "{outside}". The search starts over from the front each time and
        // comes to an end because the path put in does not contain the placeholder with its
        // braces.
        errors.replace(at, 9, outside.path().string());
    }
    EXPECT_EQ(run.errors, errors);
    // The comparisons above do not stop the test when they fail, so this still runs. Rows rely on
    // it to close descriptors with locks on them and to end lease holders.
    if (fault.check) {
        fault.check(run, outside);
    }
}

// A test name from a row's name: letters and digits, the rest as '_'.
std::string row_name(const ::testing::TestParamInfo<Fault>& row) {
    std::string name;
    for (const char c : row.param.name) {
        // The cast matters: isalnum is undefined for a negative char. "--show - on" becomes
        // "__show___on". googletest demands distinct names, so two rows must differ in more than
        // their punctuation.
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

// The table is built when googletest registers the tests, which is after the strings of this file
// have been set up, so the rows may use them.
INSTANTIATE_TEST_SUITE_P(Table, Faults, ::testing::ValuesIn(faults()), row_name);

TEST(StoppedFromOutside, FewerThanABufferOfRecordsLeavesAnEmptiedFile) {
    InteractiveRun program(write_old_settings);
    program.type("1 1000 3\n");
    // The prompt of the fourth question proves that the three answers before it have been taken. A
    // signal sent without this wait could arrive before the opening and give another message.
    ASSERT_TRUE(program.wait_for_prompt("(Example 60) : "));
    const auto run = program.stop_with(SIGTERM);
    EXPECT_EQ(run.status, 128 + SIGTERM);
    EXPECT_EQ(run.settings, "") << "three records are still in the buffer; the old file was emptied";
    EXPECT_EQ(run.files, "qel.ini\nqel.ini.old\n");
    EXPECT_EQ(run.errors, old_kept + stopped + old_whereabouts + "\n");
}

TEST(StoppedFromOutside, RecordsReachTheFileInWholeBuffers) {
    const int passes = 80;  // 80 four-line blocks of 59 bytes: more than 4096
    // The x chooses own values, and the 80 passes follow as one line. The records come to 80 times
    // 59, or 4720 bytes.
    const std::string typed = std::string("x").append(testing::repeated(testing::rejected_pass, passes));
    const std::string records = passes_records(passes);
    ASSERT_GT(records.size(), 4096U);

    InteractiveRun program(write_old_settings);
    program.type(typed + "\n");
    // The question opens each pass, so its 81st appearance means that all 80 passes have been
    // answered and their records handed over.
    ASSERT_TRUE(program.wait_for_prompt("receive lag adjustments (Example 1000) : ", passes + 1));
    const auto run = program.stop_with(SIGTERM);
    EXPECT_EQ(run.status, 128 + SIGTERM);
    // One whole buffer has been written and the other 624 bytes are lost with the process. The
    // text breaks off inside the 70th pass, since 69 passes take 4071 bytes: a stop does not cut
    // the file back to a whole record, as a failed write does.
    EXPECT_EQ(run.settings, records.substr(0, 4096));
    EXPECT_EQ(run.files, "qel.ini\nqel.ini.old\n");
}

// Ctrl-C says where the settings are and still ends the run by the signal;
// without an earlier qel.ini it says that.
TEST(StoppedFromOutside, CtrlCSaysWhereTheSettingsAre) {
    // One earlier state of qel.ini with the signal that ends the run. The clause after the stop
    // depends on that state, while the answers typed are the same in the rows.
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> prepare;
        int signal_number;
        std::string errors;
        const char* files;
    };
    const Row rows[] = {
        {.name = "complete settings kept",
         .prepare = write_old_settings,
         .signal_number = SIGINT,
         .errors = old_kept + stopped + old_whereabouts + "\n",
         .files = "qel.ini\nqel.ini.old\n"},
        {.name = "no earlier file",
         .prepare = {},
         .signal_number = SIGINT,
         .errors = new_file + stopped + "there was no earlier qel.ini in {dir}\n",
         .files = "qel.ini\n"},
        {.name = "no earlier file, SIGQUIT",
         .prepare = {},
         .signal_number = SIGQUIT,
         .errors = new_file + stopped + "there was no earlier qel.ini in {dir}\n",
         .files = "qel.ini\n"},
        // No bytes of its own to keep: the answers go to the device.
        {.name = "root's link to /dev/null",
         .prepare = [](const fs::path& dir) { fs::create_symlink("/dev/null", dir / "qel.ini"); },
         .signal_number = SIGTERM,
         .errors = "qelini: stopped; qel.ini in {dir} is not a regular file, so nothing was kept or emptied; the "
                   "answers given before the stop went to it\n",
         .files = "qel.ini\n"},
        {.name = "an empty earlier file",
         .prepare = [](const fs::path& dir) { std::ofstream(dir / "qel.ini").flush(); },
         .signal_number = SIGTERM,
         .errors = stopped + "qel.ini in {dir} was empty before this run\n",
         .files = "qel.ini\n"},
        {.name = "incomplete settings kept",
         .prepare = [](const fs::path& dir) { std::ofstream(dir / "qel.ini") << testing::broken_off_settings; },
         .signal_number = SIGTERM,
         .errors =
             "qelini: qel.ini in {dir} held settings that are not complete; they were kept in qel.ini.partial (mv "
             "qel.ini.partial "
             "qel.ini brings them back)\n" +
             stopped +
             "the incomplete settings qel.ini held before are kept in "
             "qel.ini.partial in {dir} (mv qel.ini.partial qel.ini brings them back)\n",
         .files = "qel.ini\nqel.ini.partial\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InteractiveRun program(row.prepare);
        program.type("1 1000\n");
        // Two answers have been taken when the third question appears, so the opening is over and
        // its notes are already on standard error in front of the text of the stop.
        ASSERT_TRUE(program.wait_for_prompt("(Example 3) : "));
        const auto run = program.stop_with(row.signal_number);
        // The handler prints its line and the signal must still end the process. A plain exit with
        // a status of its own would hide from a calling script that the run was interrupted.
        EXPECT_EQ(run.status, 128 + row.signal_number) << "the caller sees a death by the signal";
        EXPECT_EQ(run.errors, row.errors);
        EXPECT_EQ(run.files, row.files);
        EXPECT_EQ(run.settings, "") << "the handler writes no record and flushes nothing";
    }
}

// A stop while the banner waits on a terminal held by Ctrl-S comes before
// the opening: it says so, and nothing was changed.
TEST(StoppedFromOutside, AStopBeforeTheOpeningSaysNothingWasChanged) {
    InteractiveRun program(write_old_settings, false, true);
    // The banner's write waits: the pipe is full and nobody reads it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The signal finds the run in the write of its banner, before qel.ini was looked at. The
    // single file in the listing and its unchanged text show that neither a copy nor the emptying
    // has begun.
    const auto run = program.stop_with(SIGTERM);
    EXPECT_EQ(run.status, 128 + SIGTERM);
    EXPECT_EQ(run.errors, "qelini: stopped before qel.ini in {dir} was changed; it is as it was\n");
    EXPECT_EQ(run.files, "qel.ini\n");
    EXPECT_EQ(run.settings, "gamemode 0\n" + later_records);
}

// Whatever ends a run, it leaves no core file (root's, in the game's
// directory, holding the run's memory): the limit is none from its start,
// whatever the shell allowed.
TEST(StoppedFromOutside, ARunMayLeaveNoCoreFile) {
    // If the hard limit of the test is 0 already, the run inherits it, and the test could not tell
    // the program's own doing from that.
    rlimit allowed{};
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &allowed), 0);
    if (allowed.rlim_max == 0) {
        GTEST_SKIP() << "core files are forbidden here already";
    }
    InteractiveRun program({}, true);
    ASSERT_TRUE(program.wait_for_prompt("Choose (0-2) or any other key to enter in your own values: "));
    // Starts at 1 so that the 0 expected below must have come from the call. With no new limit
    // given, prlimit just reads the one of the running process.
    rlimit in_run{1, 1};
    ASSERT_EQ(prlimit(program.process(), RLIMIT_CORE, nullptr, &in_run), 0);
    EXPECT_EQ(in_run.rlim_cur, 0U);
    // SIGQUIT is chosen because its default action writes a core file, so the listing would show
    // one if the limit did not hold.
    const auto run = program.stop_with(SIGQUIT);
    EXPECT_EQ(run.status, 128 + SIGQUIT);
    EXPECT_EQ(run.files, "qel.ini\n") << "no core file beside it";
}

// A hang-up is handled as the end of input and not as a stop: the buffered records are written,
// the status is 1 and the message is that of ended input. The answer 3 to lagtimeout appears as
// 30, ten times its value.
TEST(HangUp, KeepsTheAnswersReadSoFarAndEndsLikeTheEndOfInput) {
    testing::BinaryRun run;
    try {
        run = testing::run_and_hang_up("1 1000 3\n", "(Example 60) : ", write_old_settings);
    } catch (const testing::RunSkipped& skipped) {
        GTEST_SKIP() << skipped.what();
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.settings, "gamemode 1\nlagpeak 1000\nlagtimeout 30\n");
    EXPECT_EQ(run.errors,
              old_kept + input_ended + "; qel.ini holds only the answers given so far; " + old_whereabouts + "\n");
}

// Runs the program in `directory` with nothing on standard input and output
// and standard error to `errors` (or nowhere); returns its exit status.
int run_quietly_in(const fs::path& directory, const fs::path& errors = "/dev/null") {
    // For runs that need a directory of the caller's choosing instead of a fresh one. With
    // standard input on /dev/null a run that gets as far as the dialogue ends with 1, a refused
    // one with 255, so callers can tell the two apart.
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        // Opened before the change of directory, so a relative path is taken from where the test
        // runs. The file is emptied first and holds the messages of this run alone.
        dup2(open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        if (chdir(directory.c_str()) != 0) {
            // _exit leaves out the exit handlers and buffers that the child copied from the test
            // process. 126 and 127 follow the shell's convention for a command that cannot be run,
            // and neither is a status that the program gives in these tests.
            _exit(126);
        }
        const auto command = testing::program_command();
        // The last word of the command is the program's path, given once as the file to run and
        // once as its own name. The cast is needed because the list of arguments is variadic,
        // where a bare null need not have the size of a pointer.
        execl(command.back().c_str(), command.back().c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return testing::status_of(status);
}

TEST(OverlappingRuns, TheSecondIsRefusedAndTheFirstKeepsItsRecords) {
    InteractiveRun first;
    first.type("1 1000\n");
    ASSERT_TRUE(first.wait_for_prompt("(Example 3) : "));
    // The second run, in the same directory, while the first holds qel.ini.
    EXPECT_EQ(run_quietly_in(first.directory(), first.directory() / "second.err"), 255);
    // The real path is expected here and not "{dir}", since this run's messages are read straight
    // from the file.
    EXPECT_EQ(slurp(first.directory() / "second.err"), "qelini: cannot create qel.ini in " +
                                                           first.directory().string() +
                                                           ": another run is writing it at this moment\n");
    fs::remove(first.directory() / "second.err");
    // The first run goes on after the refusal and must end with its whole file. Had the second one
    // emptied or removed qel.ini on its way out, the comparison below would show it.
    first.type(after_lagpeak);
    const auto run = first.finish();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.settings, preset_records);
}

// Pairs of runs started together in a directory without qel.ini: whichever
// way they meet, no run ends with status 0 while its file is gone.
TEST(OverlappingRuns, StartedTogetherNeverEndWithSuccessAndNoFile) {
    const testing::TemporaryDirectory pairs("qelini-pairs");
    const fs::path& work = pairs.path();
    testing::put(work / "answers", preset_answers);
    const auto command = testing::program_command();
    int successes = 0;
    // Each pair gets a directory of its own without qel.ini, so both runs try to create it. The
    // moment at which they meet differs from pair to pair, and the number of pairs is there to hit
    // many of them.
    for (int pair = 0; pair < 200; ++pair) {
        const fs::path dir = work / std::to_string(pair);
        fs::create_directory(dir);
        pid_t runs[2];
        for (pid_t& run : runs) {
            // Both children are started before either is waited for, which is what makes them
            // overlap.
            run = fork();
            if (run == 0) {
                // A run gone wrong must neither fill the disk nor hang.
                const rlimit size{1 << 20, 1 << 20};
                setrlimit(RLIMIT_FSIZE, &size);
                // An alarm survives exec, so a run that hangs is ended by SIGALRM after 20
                // seconds. That gives a status other than 0 and 255, and the assertion below
                // reports the pair.
                alarm(20);
                // Opened anew in each child, so that each has its own position in the answers. A
                // descriptor shared by both would split the answers between them.
                const int answers = open((work / "answers").c_str(), O_RDONLY);
                const int null = open("/dev/null", O_WRONLY);
                if (answers < 0 || null < 0 || dup2(answers, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 ||
                    chdir(dir.c_str()) != 0) {
                    _exit(126);
                }
                execl(command.back().c_str(), command.back().c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
        }
        int statuses[2] = {};
        for (int i = 0; i < 2; ++i) {
            int status = 0;
            waitpid(runs[i], &status, 0);
            statuses[i] = testing::status_of(status);
        }
        // Looked at after both runs have ended, so a file that one of them removes late counts as
        // gone.
        const bool file = fs::exists(dir / "qel.ini");
        for (const int status : statuses) {
            ASSERT_TRUE(status == 0 || status == 255) << "pair " << pair << ": status " << status;
            // The rule under test: a refused run may remove a file it has just created, but not
            // one that the other run is going to report as written.
            ASSERT_FALSE(status == 0 && !file) << "pair " << pair << " ended with success and no qel.ini";
            successes += status == 0 ? 1 : 0;
        }
        if (file && (statuses[0] == 0 || statuses[1] == 0)) {
            ASSERT_EQ(slurp(dir / "qel.ini"), preset_records) << "pair " << pair;
        }
    }
    // The sum can go beyond 200, since two runs that happen to follow one another both succeed.
    EXPECT_GE(successes, 200) << "every pair has a run that writes the file";
}

// What becomes of the name during the dialogue, and what the close says of
// it: a name that is gone, a file that another writer appended to, a
// descriptor limit lowered from outside (the check needs no descriptor).
struct LostFileRow {
    // During is a plain function pointer, so its lambdas capture nothing and get what they need,
    // the directory and the pid, as parameters. An absent text means that the file must not exist,
    // unlike in the table of faults, where it means no comparison.
    const char* name;
    void (*during)(const fs::path& directory, pid_t run);
    int status;
    const char* errors;
    std::optional<std::string> settings;  // qel.ini's bytes afterwards; none: no qel.ini
    std::optional<std::string> moved;     // the bytes of "moved"; none: no such file
    bool leaves_no_descriptor = false;    // the run may open nothing more
};

TEST(LostFile, TheCloseSaysWhatBecameOfTheName) {
    const LostFileRow rows[] = {
        {.name = "removed",
         .during = [](const fs::path& directory, pid_t) { fs::remove(directory / "qel.ini"); },
         .status = 255,
         .errors = "qelini: qel.ini in {dir} was written and closed, but qel.ini is no longer in {dir}: it was "
                   "removed; the answers are lost\n",
         .settings = std::nullopt,
         .moved = std::nullopt},
        {.name = "moved away",
         .during = [](const fs::path& directory, pid_t) { fs::rename(directory / "qel.ini", directory / "moved"); },
         .status = 255,
         .errors = "qelini: qel.ini in {dir} was written and closed, but qel.ini is no longer in {dir}: it was moved "
                   "away; the answers are in the moved file\n",
         .settings = std::nullopt,
         .moved = preset_records},
        {.name = "moved away, and root's link that leads nowhere put in its place",
         .during =
             [](const fs::path& directory, pid_t) {
                 // The file keeps its records under the name "moved", while the name qel.ini
                 // exists again but leads nowhere. The message must say that the answers are in
                 // the file written, not that they are lost.
                 fs::rename(directory / "qel.ini", directory / "moved");
                 fs::create_symlink("gone", directory / "qel.ini");
             },
         .status = 255,
         .errors = "qelini: qel.ini in {dir} was written and closed, but qel.ini leads to no file now; the answers "
                   "are in the file it led to before\n",
         .settings = std::nullopt,
         .moved = preset_records},
        {.name = "given a second name",
         .during = [](const fs::path& directory,
                      pid_t) { fs::create_hard_link(directory / "qel.ini", directory / "moved"); },
         .status = 255,
         .errors = "qelini: qel.ini in {dir} was written and closed, but qel.ini got another name while the answers "
                   "were written to it (it has 2 names now), and would not be written now: the answers are under "
                   "each of its names\n",
         .settings = preset_records,
         .moved = preset_records},
        {.name = "appended to by a writer that ignores the lock",
         .during = [](const fs::path& directory,
                      pid_t) { std::ofstream(directory / "qel.ini", std::ios::app) << std::string(400, 'x') << "\n"; },
         .status = 0,
         .errors = "",
         .settings = preset_records,
         .moved = std::nullopt},
        {.name = "its descriptor limit lowered to none",
         .during =
             [](const fs::path&, pid_t run) {
                 // Descriptors already open stay usable under a limit of 0, but no new one can be
                 // had. The run can still write and close its file, and status 0 shows that the
                 // look at the name afterwards manages without opening anything.
                 const rlimit none{0, 0};
                 ASSERT_EQ(prlimit(run, RLIMIT_NOFILE, &none, nullptr), 0);
             },
         .status = 0,
         .errors = "",
         .settings = preset_records,
         .moved = std::nullopt,
         .leaves_no_descriptor = true},
    };
    for (const LostFileRow& row : rows) {
        SCOPED_TRACE(row.name);
#if defined(__SANITIZE_ADDRESS__)
        // The leak check at the end of a sanitized run opens files of its own.
        if (row.leaves_no_descriptor) {
            continue;
        }
#endif
        InteractiveRun program;
        program.type("1 1000\n");
        ASSERT_TRUE(program.wait_for_prompt("(Example 3) : "));
        // Called between two questions: qel.ini is open and held by the run, and its records are
        // still to be written. The remaining answers follow, and the close is the first to find
        // out what happened to the name.
        row.during(program.directory(), program.process());
        const fs::path moved = program.directory() / "moved";
        program.type(after_lagpeak);
        const auto run = program.finish();
        EXPECT_EQ(run.status, row.status);
        // The note on the new file came from the opening, before the change, so it stands in front
        // in all rows.
        EXPECT_EQ(run.errors, new_file + row.errors);
        if (row.settings) {
            EXPECT_EQ(run.settings, *row.settings);
        } else {
            EXPECT_FALSE(fs::exists(program.directory() / "qel.ini"));
        }
        // Compared both ways, so a file under this name that no row expects is a failure too.
        EXPECT_EQ(fs::exists(moved), row.moved.has_value());
        if (row.moved) {
            EXPECT_EQ(slurp(moved), *row.moved);
        }
    }
}

// The same when qel.ini is root's link to sub/real: what the close says
// is true of the link and of the file it led to.
TEST(LostFile, TheCloseSaysWhatBecameOfTheFileALinkLedTo) {
    // The moved text is looked for under sub/moved. In the row that renames the whole directory
    // the file ends up as moved/real, so no text is expected there, though the message still says
    // where the answers are.
    const LostFileRow rows[] = {
        {.name = "the file moved within its directory",
         .during = [](const fs::path& directory,
                      pid_t) { fs::rename(directory / "sub" / "real", directory / "sub" / "moved"); },
         .status = 255,
         .errors = "qelini: qel.ini in {dir} was written and closed, but qel.ini leads to no file now; the answers "
                   "are in the file it led to before\n",
         .settings = std::nullopt,
         .moved = preset_records},
        {.name = "its directory moved",
         .during = [](const fs::path& directory, pid_t) { fs::rename(directory / "sub", directory / "moved"); },
         .status = 255,
         .errors = "qelini: qel.ini in {dir} was written and closed, but qel.ini leads to no file now; the answers "
                   "are in the file it led to before\n",
         .settings = std::nullopt,
         .moved = std::nullopt},
        {.name = "the link removed",
         .during = [](const fs::path& directory, pid_t) { fs::remove(directory / "qel.ini"); },
         .status = 255,
         .errors = "qelini: qel.ini in {dir} was written and closed, but qel.ini is no longer in {dir}: the symbolic "
                   "link was moved or removed; the answers are in the file it led to\n",
         .settings = std::nullopt,
         .moved = std::nullopt},
        {.name = "the link and its file removed",
         .during =
             [](const fs::path& directory, pid_t) {
                 fs::remove(directory / "qel.ini");
                 fs::remove(directory / "sub" / "real");
             },
         .status = 255,
         .errors = "qelini: qel.ini in {dir} was written and closed, but qel.ini is no longer in {dir}: it was "
                   "removed; the answers are lost\n",
         .settings = std::nullopt,
         .moved = std::nullopt},
        {.name = "the file removed",
         .during = [](const fs::path& directory, pid_t) { fs::remove(directory / "sub" / "real"); },
         .status = 255,
         .errors = "qelini: qel.ini in {dir} was written and closed, but it was deleted while the answers were "
                   "written to it; they are lost\n",
         .settings = std::nullopt,
         .moved = std::nullopt},
    };
    for (const LostFileRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The link leads nowhere at first, so the run creates sub/real through it and notes that
        // there was no earlier file. The rows then change the link, the file or the directory
        // between them.
        InteractiveRun program([](const fs::path& directory) {
            fs::create_directory(directory / "sub");
            fs::create_symlink("sub/real", directory / "qel.ini");
        });
        program.type("1 1000\n");
        ASSERT_TRUE(program.wait_for_prompt("(Example 3) : "));
        row.during(program.directory(), program.process());
        program.type(after_lagpeak);
        const auto run = program.finish();
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.errors, new_file + row.errors);
        // The second call follows the link, so the name counts as there when it leads to a file.
        // It does not in the rows, whether the link is gone or has lost its target.
        EXPECT_EQ(fs::exists(fs::symlink_status(program.directory() / "qel.ini")) &&
                      fs::exists(program.directory() / "qel.ini"),
                  row.settings.has_value());
        const fs::path moved = program.directory() / "sub" / "moved";
        EXPECT_EQ(fs::exists(moved), row.moved.has_value());
        if (row.moved) {
            EXPECT_EQ(slurp(moved), *row.moved);
        }
    }
}

// A hang-up while the run waits for another program's lease ends the wait:
// nobody is left to see the dialogue, and the file is left as it was.
TEST(LeaseWait, AHangUpDuringTheWaitLeavesTheFileAsItWas) {
    pid_t holder = -1;
    std::unique_ptr<InteractiveRun> started;
    try {
        // Built inside the try block, because the callback may find that the file system gives no
        // leases, and kept by a pointer so that the run outlives the block. The holder's pid comes
        // out through the captured variable.
        started = std::make_unique<InteractiveRun>([&holder](const fs::path& directory) {
            write_old_settings(directory);
            holder = hold_lease(directory / "qel.ini", testing::AtLeaseBreak::hold_on);
        });
    } catch (const testing::RunSkipped& skipped) {
        GTEST_SKIP() << skipped.what();
    }
    InteractiveRun& program = *started;
    // Whether the hang-up comes before the wait or in it, the wait ends.
    usleep(300 * 1000);
    const auto run = program.stop_with(SIGHUP);
    // This holder keeps its lease when asked to let go, so it is ended here, after the run. Had it
    // gone earlier, the run could have obtained the file and begun the dialogue.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    // 255 and not the 1 of a hang-up in the dialogue: the file was never opened, so this is a
    // refusal, and the old settings have neither been emptied nor copied.
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.settings, "gamemode 0\n" + later_records);
    EXPECT_EQ(run.errors,
              "qelini: qel.ini in {dir} is held by another program (a lease); waiting for it to let go, " +
                  lease_wait_limit() +
                  "\nqelini: cannot create qel.ini in {dir}: a hang-up (SIGHUP) came while the run waited for the "
                  "lease; it is as it was\n");
}

TEST(LostFile, QelIniReplacedDuringTheRunIsAFailure) {
    InteractiveRun program;
    program.type("1 1000\n");
    ASSERT_TRUE(program.wait_for_prompt("(Example 3) : "));
    // The replacement is made under another name and then takes over qel.ini by a rename, after
    // the run's own file has been moved aside. The run keeps writing to the file it opened, now
    // called "moved".
    std::ofstream(program.directory() / "other") << "other\n";
    fs::rename(program.directory() / "qel.ini", program.directory() / "moved");
    fs::rename(program.directory() / "other", program.directory() / "qel.ini");
    program.type(after_lagpeak);
    const auto run = program.finish();
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(
        run.errors,
        new_file +
            "qelini: qel.ini in {dir} was written and closed, but qel.ini now leads to another file than the one the "
            "answers "
            "were written to\n");
    // The new file must be left alone. The run reports the failure although all its records were
    // written, because a game that reads qel.ini would not find them.
    EXPECT_EQ(run.settings, "other\n");
}

// The close looks at the name by the rules of the opening: a link that the
// opening would refuse, even one to the very file written, is a lost file.
TEST(LostFile, QelIniReplacedByALinkTheOpeningRefusesIsAFailure) {
    InteractiveRun program;
    program.type("1 1000\n");
    ASSERT_TRUE(program.wait_for_prompt("(Example 3) : "));
    // Opening the directory to every user is what makes the link below one that the opening
    // refuses. It is done after the run has opened its file, so the opening itself was allowed.
    fs::permissions(program.directory(), fs::perms::all);
    fs::rename(program.directory() / "qel.ini", program.directory() / "moved");
    // Leads back to the file that the run is writing, so a comparison of the two files alone would
    // find them the same and report success.
    fs::create_symlink("moved", program.directory() / "qel.ini");
    program.type(later_answers.substr(5));
    const auto run = program.finish();
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(
        run.errors,
        new_file +
            "qelini: qel.ini in {dir} was written and closed, but qel.ini was replaced while the answers were "
            "written to it, "
            "and would not be written now: it is a symbolic link in a directory that another user can change (the "
            "current directory, writable by every user); it is not followed\n");
}

// Another account swaps qel.ini, in its own directory, between a file of its
// own and a link to a root-only file, as fast as it can, while root runs
// the program again and again: the root-only file must never be written.
TEST(SwapRace, NoRunOfRootEverWritesTheRootOnlyFile) {
    testing::Account account;
    try {
        account = testing::unprivileged_account();
    } catch (const testing::RunSkipped& skipped) {
        GTEST_SKIP() << skipped.what();
    }
    Outside outside("qelini-outside");
    const fs::path secret = root_only_file(outside);
    const fs::path game = outside.path() / "game";
    fs::create_directory(game);
    // The owner has all rights and others may pass through without listing, which lets the account
    // reach the game directory by its path. The root-only file is kept from it by its own mode.
    fs::permissions(outside.path(), fs::perms::owner_all | fs::perms::others_exec);
    ASSERT_EQ(chown(game.c_str(), account.uid, account.gid), 0);
    // A child running as the account makes both entries, so the link and the file belong to it.
    // Its result 0 means that both were made; otherwise the assertion ends the test before a race
    // is started.
    ASSERT_TRUE(testing::run_as_account(account, game, [&secret] {
        return symlink(secret.c_str(), "swap") == 0 && creat("qel.ini", 0644) >= 0 ? 0 : 1;
    }));
    const pid_t swapper = testing::start_as_account(account, game, [] {
        for (;;) {
            // The exchange is one step, so qel.ini exists at each moment, as the file or as the
            // link, and a run cannot meet a missing name. The child loops until it is killed
            // below.
            syscall(SYS_renameat2, AT_FDCWD, "qel.ini", AT_FDCWD, "swap", 2 /* RENAME_EXCHANGE */);
        }
        return 0;
    });
    int written = 0;
    int refused_runs = 0;
    // The runs get no answers, but a run that opens its file for writing empties it, so even such
    // a short one would damage the root-only file if it followed the link. A status other than 255
    // is counted as written.
    for (int i = 0; i < 300; ++i) {
        (run_quietly_in(game) == 255 ? refused_runs : written) += 1;
        ASSERT_EQ(slurp(secret), precious) << "run " << i << " wrote the root-only file";
    }
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);
    // The counts are printed and not asserted: how often a run meets the link or the file depends
    // on the timing, and the test demands nothing but an unchanged root-only file.
    std::cout << "[ INFO     ] 300 runs: " << written << " wrote the game's own file, " << refused_runs
              << " were refused\n";
    expect_untouched(secret);
}

}  // namespace
}  // namespace qelini
