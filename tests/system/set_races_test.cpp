// --set reads its file twice: once for reading only, to refuse what cannot
// be changed before anything is opened for writing, and again once it holds
// the file open. What another program does to the file in between or while
// it is written, and calls that fail once it is open, are put in through the
// call table.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialogue/command_line.hpp"
#include "dialogue/exit_status.hpp"
#include "fault_plan.hpp"
#include "memory_console.hpp"
#include "sample_answers.hpp"
#include "temporary_directory.hpp"

namespace qelini {
namespace {

namespace fs = std::filesystem;
using testing::Call;

// Each test runs --set on a sample qel.ini in the current directory and compares what the run
// told, the names it left and the bytes of qel.ini. The first test calls answer_arguments in this
// process under a FaultPlan and reads the messages from a MemoryConsole. The second forks a child
// for each row, because the Ctrl-C ends the process, and reads the stop line from a file that
// stands in for its standard error. The third plants the copy of a process that has ended and
// needs no plan. The rows of a test share one directory, so each row writes qel.ini anew and
// removes what it finds at its end.
void put(const std::string& text) { std::ofstream("qel.ini", std::ios::binary) << text; }

// A file that cannot be opened gives an empty string, just as an empty file does. Whether a file
// is there at all is therefore checked apart from its bytes, through the list of names.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The iterator gives the entries in no set order and leaves out . and .., so callers sort the
// result before they compare it. The list is complete before it is returned, so a caller may
// remove files while going through it.
std::vector<std::string> names_here() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// This must stay above changed_settings, whose initialiser uses it: objects of one source file are
// initialised in the order they are written.
const std::string asked = "lagpeak 300\n";
const std::string changed_settings = [] {
    std::string text = testing::complete_settings;
    // The 13 bytes are "lagpeak 1000\n" with its newline, and the 12 bytes of "lagpeak 300\n" take
    // their place, so the expected file is one byte shorter than the sample. If the sample lost
    // that line, find would give npos and replace would throw before any test ran.
    text.replace(text.find("lagpeak 1000\n"), 13, asked);
    return text;
}();

struct RaceRow {
    const char* name;
    // The plan for the run: which call is met, and whether it fails, takes fewer bytes, or has
    // another program's act put before or after it.
    std::vector<testing::Fault> faults;
    // What answer_arguments returns. A run that only adds a note, as when the name could not be
    // checked, still expects exit_complete.
    int status;
    std::string errors;  // {dir} for the directory
    // In sorted order, as it is compared with a sorted list. It names the whole directory, so a
    // temporary copy left behind fails the row too.
    std::vector<std::string> names_after;
    // A row whose qel.ini is gone leaves this empty, and it is then not compared.
    std::string settings_after;  // qel.ini's bytes, when it is there
    std::vector<std::string> arguments = {"--set", "lagpeak=300"};
    // This is the value expected of every_fault_reached. The rows that set it to false plan one
    // fault, at the opening for writing, and expect that it is never met.
    bool opened = true;  // whether --set opens the file for writing at all
};

class SetRaces : public testing::InTemporaryDirectory {};

TEST_F(SetRaces, WhatHappensToTheFileBetweenItsReadingAndItsOpeningIsToldAndNothingIsLeftBehind) {
    // The notice that comes first on the error stream once the copy has been made. Rows that end
    // before the copy, such as the removed file, expect no such notice.
    const std::string kept =
        "qelini: the old settings were kept in qel.ini.old in {dir} (mv qel.ini.old qel.ini brings them back; qelini "
        "--diff shows what changed)\n";
    // For a write or close that failed. The reason passed in also carries the warning of a cut
    // line, which is expected only where the file may really end inside one: after a failed close,
    // or when the cut back failed.
    const auto not_written = [](const std::string& reason) {
        return "qelini: qel.ini was not written completely: " + reason +
               "; its settings before are kept in qel.ini.old (mv qel.ini.old qel.ini brings them back)\n";
    };
    // For a file whose bytes all arrived but whose name no longer leads to it. The reason may hold
    // {dir}, which is filled in later with the rest of the text.
    const auto name_lost = [](const std::string& reason) {
        return "qelini: qel.ini was written and closed, but " + reason +
               "; its settings before are kept in qel.ini.old (mv qel.ini.old qel.ini brings them back)\n";
    };
    // The offset just past the second newline, so that many bytes are exactly two whole lines. In
    // "ab\ncd\nef" the newlines are at 2 and 5, which gives 6.
    const std::size_t second_line_end = changed_settings.find('\n', changed_settings.find('\n') + 1) + 1;
    // In the rows with a short write, the first write takes only at_most bytes and the second
    // fails, so the file ends at a known byte. With second_line_end + 4, four bytes of the third
    // line are in the file; the cut back is expected to leave second_line_end bytes. When the
    // second truncate fails as well, all second_line_end + 4 bytes stay and the message must warn
    // of the cut line.
    const RaceRow rows[] = {
        {.name = "removed",
         .faults = {{.call = Call::open_file, .nth = 1, .before = [] { unlink("qel.ini"); }}},
         .status = exit_settings_failed,
         .errors = "qelini: cannot set qel.ini: it was removed meanwhile; nothing is set\n",
         .names_after = {},
         .settings_after = ""},
        {.name = "given the value asked",
         .faults = {{.call = Call::open_file, .nth = 1, .before = [] { put(changed_settings); }}},
         .status = exit_complete,
         .errors = "",
         .names_after = {"qel.ini"},
         .settings_after = changed_settings},
        {.name = "not readable any more once open",
         .faults = {{.call = Call::open_for_reading, .nth = 2, .times = 0, .error = EACCES}},
         .status = exit_settings_failed,
         .errors = "qelini: cannot set qel.ini: Permission denied\n",
         .names_after = {"qel.ini"},
         .settings_after = testing::complete_settings},
        {.name = "its close failing",
         .faults = {{.call = Call::close, .of = Call::open_file, .error = EIO}},
         .status = exit_settings_failed,
         .errors = kept + not_written("Input/output error; it may end in a cut line"),
         .names_after = {"qel.ini", "qel.ini.old"},
         .settings_after = changed_settings},
        // A file system's flush may fail a close with any error.
        {.name = "its close failing with EPERM",
         .faults = {{.call = Call::close, .of = Call::open_file, .error = EPERM}},
         .status = exit_settings_failed,
         .errors = kept + not_written("Operation not permitted; it may end in a cut line"),
         .names_after = {"qel.ini", "qel.ini.old"},
         .settings_after = changed_settings},
        // A write that fails leaves the file cut back to the last line it
        // wrote whole.
        {.name = "its write taking nothing",
         .faults = {{.call = Call::write, .of = Call::open_file, .error = ENOSPC}},
         .status = exit_settings_failed,
         .errors = kept + not_written("No space left on device"),
         .names_after = {"qel.ini", "qel.ini.old"},
         .settings_after = ""},
        // The write's error is the one told, and the cut back is done.
        {.name = "its write taking nothing, and its close failing",
         .faults = {{.call = Call::write, .of = Call::open_file, .error = ENOSPC},
                    {.call = Call::close, .of = Call::open_file, .error = EIO}},
         .status = exit_settings_failed,
         .errors = kept + not_written("No space left on device"),
         .names_after = {"qel.ini", "qel.ini.old"},
         .settings_after = ""},
        {.name = "its write cut short within the first line",
         .faults = {{.call = Call::write, .nth = 1, .of = Call::open_file, .at_most = 5},
                    {.call = Call::write, .nth = 2, .of = Call::open_file, .error = ENOSPC}},
         .status = exit_settings_failed,
         .errors = kept + not_written("No space left on device"),
         .names_after = {"qel.ini", "qel.ini.old"},
         .settings_after = ""},
        {.name = "its write cut short at the end of a line",
         .faults = {{.call = Call::write, .nth = 1, .of = Call::open_file, .at_most = second_line_end},
                    {.call = Call::write, .nth = 2, .of = Call::open_file, .error = EFBIG}},
         .status = exit_settings_failed,
         .errors = kept + not_written("File too large"),
         .names_after = {"qel.ini", "qel.ini.old"},
         .settings_after = changed_settings.substr(0, second_line_end)},
        {.name = "its write cut short within a later line (a seal refusing the rest)",
         .faults = {{.call = Call::write, .nth = 1, .of = Call::open_file, .at_most = second_line_end + 4},
                    {.call = Call::write, .nth = 2, .of = Call::open_file, .error = EPERM}},
         .status = exit_settings_failed,
         .errors = kept + not_written("Operation not permitted"),
         .names_after = {"qel.ini", "qel.ini.old"},
         .settings_after = changed_settings.substr(0, second_line_end)},
        {.name = "its write cut short within a line, and the cut back failing",
         .faults = {{.call = Call::write, .nth = 1, .of = Call::open_file, .at_most = second_line_end + 4},
                    {.call = Call::write, .nth = 2, .of = Call::open_file, .error = ENOSPC},
                    {.call = Call::truncate, .nth = 2, .error = EIO}},
         .status = exit_settings_failed,
         .errors = kept + not_written("No space left on device; it may end in a cut line (it could not be cut back "
                                      "to its last whole line: Input/output error)"),
         .names_after = {"qel.ini", "qel.ini.old"},
         .settings_after = changed_settings.substr(0, second_line_end + 4)},
        {.name = "renamed while written",
         .faults = {{.call = Call::write, .of = Call::open_file, .after = [] { fs::rename("qel.ini", "moved.ini"); }}},
         .status = exit_settings_failed,
         .errors =
             kept + name_lost("qel.ini is no longer in {dir}: it was moved away; the answers are in the moved file"),
         .names_after = {"moved.ini", "qel.ini.old"},
         .settings_after = ""},
        {.name = "removed while written",
         .faults = {{.call = Call::write, .of = Call::open_file, .after = [] { unlink("qel.ini"); }}},
         .status = exit_settings_failed,
         .errors = kept + "qelini: qel.ini was written and closed, but qel.ini is no longer in {dir}: it was removed; "
                          "the answers are lost; its settings before are kept in qel.ini.old (mv qel.ini.old qel.ini "
                          "brings them back)\n",
         .names_after = {"qel.ini.old"},
         .settings_after = ""},
        {.name = "replaced while written by a link the opening refuses",
         .faults = {{.call = Call::write,
                     .of = Call::open_file,
                     .after =
                         [] {
                             // The refusal expected here rests on the directory being writable by
                             // every user. The mode outlasts the run, so it is set back at the end
                             // of the row.
                             fs::permissions(".", fs::perms::all);
                             // The open descriptor follows the file to its new name, so the
                             // answers end up in moved.ini. The move also frees the name for the
                             // link.
                             fs::rename("qel.ini", "moved.ini");
                             // The link leads to the file just written, so reading qel.ini
                             // afterwards still gives the changed settings. What is refused is the
                             // link itself, not the bytes behind it.
                             fs::create_symlink("moved.ini", "qel.ini");
                         }}},
         .status = exit_settings_failed,
         .errors = kept + "qelini: qel.ini was written and closed, but qel.ini was replaced while the answers were "
                          "written to it, and would not be written now: it is a symbolic link in a directory that "
                          "another user can change (the current directory, writable by every user); it is not "
                          "followed; its settings before are kept in qel.ini.old (mv qel.ini.old qel.ini brings them "
                          "back)\n",
         .names_after = {"moved.ini", "qel.ini", "qel.ini.old"},
         .settings_after = changed_settings},
        // Only the check that the name still leads to the file could not be
        // made: the file is written and closed, and the set is done.
        {.name = "its name not checked",
         .faults = {{.call = Call::status_at, .of = Call::open_directory, .error = EACCES}},
         .status = exit_complete,
         .errors = kept + "qelini: qel.ini in {dir} was written and closed, but whether qel.ini is still in {dir} "
                          "could not be checked: Permission denied\n",
         .names_after = {"qel.ini", "qel.ini.old"},
         .settings_after = changed_settings},
        // What needs no change, or cannot be changed, is answered from the
        // first reading: an opening that would fail is never tried.
        {.name = "nothing to change",
         .faults = {{.call = Call::open_file, .error = EACCES}},
         .status = exit_complete,
         .errors = "",
         .names_after = {"qel.ini"},
         .settings_after = testing::complete_settings,
         .arguments = {"--set", "lagpeak=1000"},
         .opened = false},
        {.name = "a custom-pass key of a preset file",
         .faults = {{.call = Call::open_file, .error = EACCES}},
         .status = exit_usage,
         .errors = "qelini: cannot set pingmax: qel.ini holds a preset game mode and no custom pass; the dialogue "
                   "(qelini) enters your own values\n",
         .names_after = {"qel.ini"},
         .settings_after = testing::complete_settings,
         .arguments = {"--set", "pingmax=300"},
         .opened = false},
    };
    for (const RaceRow& row : rows) {
        SCOPED_TRACE(row.name);
        put(testing::complete_settings);
        std::vector<const char*> argv = {"qelini"};
        for (const std::string& argument : row.arguments) {
            // The pointers stay valid through the call because they point into the row's own
            // strings, which outlive it.
            argv.push_back(argument.c_str());
        }
        // A new console for each row, so that no message of an earlier row is compared again.
        testing::MemoryConsole memory;
        int status = 0;
        {
            // The plan lives only in this block, so it is over before the directory is looked at
            // and cleaned.
            const testing::FaultPlan plan(row.faults);
            status = answer_arguments(static_cast<int>(argv.size()), argv.data(), memory.console);
            memory.console.flush();
            // A row whose fault met no call would otherwise pass without testing anything. Where
            // opened is false, the planned failure of the opening must still be waiting.
            EXPECT_EQ(plan.every_fault_reached(), row.opened);
        }
        EXPECT_EQ(status, row.status);
        std::string errors = row.errors;
        // Some texts hold the placeholder more than once: the row whose name is not checked has
        // three. The search goes on from where the path was put in, and 5 is the length of
        // "{dir}".
        for (std::size_t at = errors.find("{dir}"); at != std::string::npos; at = errors.find("{dir}", at)) {
            errors.replace(at, 5, fs::current_path().string());
        }
        EXPECT_EQ(memory.errors.text, errors);
        std::vector<std::string> names = names_here();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, row.names_after);
        // This follows links, so the row that ends with a link at the name has its target's bytes
        // compared. A missing file is caught by the comparison of names above.
        if (fs::exists("qel.ini")) {
            EXPECT_EQ(slurp("qel.ini"), row.settings_after);
        }
        // Back to a directory only its owner can change, or the next row would run in one open to
        // every user.
        fs::permissions(".", fs::perms::owner_all);
        // A qel.ini.old or moved.ini left here would show up among the next row's names. Removing
        // a link leaves its target, which is listed under its own name.
        for (const std::string& name : names_here()) {
            fs::remove(name);
        }
    }
}

// A Ctrl-C at a call of --set, in a child: what the stop line says then, and
// what is left in the directory.
struct StopRow {
    const char* name;
    testing::Fault at;  // `before` is set to the Ctrl-C
    std::string said;   // {dir} for the directory
    // Sorted, and without the copy's first temporary name: that one depends on the child's process
    // id and is added once it is known.
    std::vector<std::string> names_after;
    // When this is empty, the bytes of qel.ini are not compared, only its presence among the
    // names.
    std::string settings_after;
    // Another program's file under the run's first temporary name for the
    // copy (it carries the process id), there before the run.
    bool first_name_taken = false;
    // These go into the same plan as the Ctrl-C. In the last row qel.ini is unlinked just before
    // its opening, so the opening has to make a new file, and the stop then comes at the lock of
    // that file.
    std::vector<testing::Fault> meanwhile = {};  // what another program does first
};

// For process 1234 this gives ".qel.ini.old.1234.0". The process is a parameter because the child
// names its own id while the parent names the child's.
std::string first_temporary_name(pid_t process) { return ".qel.ini.old." + std::to_string(process) + ".0"; }

// Each row raises SIGINT just before one chosen call, in a child that the signal has to end. The
// parent then reads the wait status, the child's standard error and the directory.
TEST_F(SetRaces, ACtrlCSaysWhatIsTrueOfTheFileThen) {
    const StopRow rows[] = {
        {.name = "while the file is read for reading only",
         .at = {.call = Call::open_for_reading, .nth = 1},
         .said = "qelini: stopped before qel.ini in {dir} was changed; it is as it was\n",
         .names_after = {"qel.ini"},
         .settings_after = testing::complete_settings},
        {.name = "before the file is changed",
         .at = {.call = Call::open_file},
         .said = "qelini: stopped before qel.ini in {dir} was changed; it is as it was\n",
         .names_after = {"qel.ini"},
         .settings_after = testing::complete_settings},
        {.name = "while the new settings are written",
         .at = {.call = Call::write, .of = Call::open_file},
         .said = "qelini: stopped; qel.ini may already be empty or hold only part of the new settings; the "
                 "earlier settings are kept in qel.ini.old in {dir} (mv qel.ini.old qel.ini brings them back)\n",
         .names_after = {"qel.ini", "qel.ini.old"},
         .settings_after = ""},
        {.name = "once the new settings are written",
         .at = {.call = Call::close, .of = Call::open_file},
         .said = "qelini: stopped; qel.ini holds the new settings; the earlier settings are kept in qel.ini.old in "
                 "{dir} (mv qel.ini.old qel.ini brings them back)\n",
         .names_after = {"qel.ini", "qel.ini.old"},
         .settings_after = changed_settings},
        // The stop is held while the name is tried; the name refused as
        // taken is not the run's to remove when the hold ends.
        {.name = "while the copy's first name is found taken",
         .at = {.call = Call::link, .nth = 1},
         .said = "qelini: stopped before qel.ini in {dir} was changed; it is as it was\n",
         .names_after = {"qel.ini"},
         .settings_after = testing::complete_settings,
         .first_name_taken = true},
        {.name = "once the opening has made a file for one removed since the reading",
         .at = {.call = Call::lock, .nth = 1},
         .said = "qelini: stopped; qel.ini in {dir} was removed before it was opened for writing, and this run has "
                 "made an empty one in its place\n",
         .names_after = {"qel.ini"},
         .settings_after = "",
         .meanwhile = {{.call = Call::open_file, .nth = 1, .before = [] { unlink("qel.ini"); }}}},
    };
    for (const StopRow& row : rows) {
        SCOPED_TRACE(row.name);
        put(testing::complete_settings);
        // The child's standard error is kept out of the current directory, where it would be
        // counted among the names the run left. The child leaves through _exit, which runs no
        // destructors, so this directory is still there for the parent to read.
        const testing::TemporaryDirectory elsewhere("qelini-set-stop");
        const std::string errors_file = (elsewhere / "stderr").string();
        const pid_t child = fork();
        if (child == 0) {
            const int errors = open(errors_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // The stop line goes to descriptor 2, while the run's ordinary messages go to the
            // memory console. That is why the expected text holds the stop line alone, without the
            // notice about the kept copy. A failure here shows as exit status 126 in the parent's
            // assertion.
            if (errors < 0 || dup2(errors, 2) < 0) {
                _exit(126);
            }
            // An ignored SIGINT is inherited from the program that started the tests, and the
            // child must be one that the signal can end.
            std::signal(SIGINT, SIG_DFL);
            if (row.first_name_taken) {
                // The stream is a temporary and closes at the end of the statement, so the bytes
                // are in the file before the run starts. The id has to be the child's own, as the
                // run builds its first name from it.
                std::ofstream(first_temporary_name(getpid())) << "another program's";
            }
            // The row is constant, so the Ctrl-C is put into a copy of its fault.
            testing::Fault at = row.at;
            at.before = [] { raise(SIGINT); };
            std::vector<testing::Fault> faults = row.meanwhile;
            faults.push_back(at);
            const testing::FaultPlan plan(faults);
            const char* argv[] = {"qelini", "--set", "lagpeak=300"};
            testing::MemoryConsole memory;
            answer_arguments(3, argv, memory.console);
            _exit(0);  // not reached: the stop ends the process by its signal
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The run must end by the signal itself and not by an exit status. A child that ran past
        // the stop would come here with status 0.
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGINT);
        std::string said = row.said;
        // One replacement is enough, as each of these texts holds the placeholder once.
        if (const std::size_t at = said.find("{dir}"); at != std::string::npos) {
            said.replace(at, 5, fs::current_path().string());
        }
        EXPECT_EQ(slurp(errors_file), said);
        std::vector<std::string> names_after = row.names_after;
        if (row.first_name_taken) {
            // The other program's file must keep its bytes as well as its name: a run that wrote
            // its copy there would change them.
            EXPECT_EQ(slurp(first_temporary_name(child)), "another program's");
            // It goes to the front because a dot sorts before the q of the other names, and the
            // list is compared with a sorted one.
            names_after.insert(names_after.begin(), first_temporary_name(child));
        }
        std::vector<std::string> names = names_here();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, names_after);
        if (fs::exists("qel.ini") && !row.settings_after.empty()) {
            EXPECT_EQ(slurp("qel.ini"), row.settings_after);
        }
        // This also takes away the other program's file. The directory with the child's standard
        // error goes with its own object at the end of the row.
        for (const std::string& name : names_here()) {
            fs::remove(name);
        }
    }
}

// What a killed run left is removed by --set as by a run: it holds the lock.
TEST_F(SetRaces, TheCopiesKilledRunsLeftAreRemoved) {
    // A child that ends at once gives a process id that a real process has had, to name the
    // leftover copy with.
    const pid_t gone = fork();
    if (gone == 0) {
        _exit(0);
    }
    int status = 0;
    // An ended child keeps its process id until it is waited for, so only after this does the id
    // belong to no process.
    ASSERT_EQ(waitpid(gone, &status, 0), gone);
    put(testing::complete_settings);
    std::ofstream(first_temporary_name(gone)) << "a killed run's copy";
    const char* argv[] = {"qelini", "--set", "lagpeak=300"};
    testing::MemoryConsole memory;
    // No fault and no signal is planned here, so the run can go on in this process and must come
    // to its normal end.
    EXPECT_EQ(answer_arguments(3, argv, memory.console), exit_complete);
    // The messages are compared only after the flush, so that none is still held back in the
    // console.
    memory.console.flush();
    const std::string dir = fs::current_path().string();
    // The order is part of what is checked: the removal of the leftover is told before the notice
    // that the old settings were kept.
    EXPECT_EQ(memory.errors.text, "qelini: removed " + first_temporary_name(gone) + " in " + dir +
                                      ", left by runs that were killed while they copied qel.ini\n"
                                      "qelini: the old settings were kept in qel.ini.old in " +
                                      dir +
                                      " (mv qel.ini.old qel.ini brings them back; qelini --diff shows what changed)\n");
    std::vector<std::string> names = names_here();
    std::sort(names.begin(), names.end());
    // No temporary name may remain, neither that of the ended process nor one of this run's own;
    // the only copy left is qel.ini.old.
    EXPECT_EQ(names, (std::vector<std::string>{"qel.ini", "qel.ini.old"}));
}

}  // namespace
}  // namespace qelini
