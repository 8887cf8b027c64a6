// qelini --set through the real binary: every refusal leaves the directory
// as it was, a set changes the file in place and keeps the old bytes in
// FILE.old, and --show and --answers agree with what a set wrote.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "binary_run.hpp"
#include "file_bytes.hpp"
#include "generated_answers.hpp"
#include "line_ends.hpp"
#include "sample_answers.hpp"

namespace qelini {
namespace {

namespace fs = std::filesystem;
using testing::BinaryRun;
using testing::complete_settings;
using testing::put;
using testing::run_binary;
using testing::RunOptions;
using testing::slurp;

// What a name in the directory is: its kind, bytes, mode, inode and links.
struct Entry {
    // Holds st_mode whole, so the file type bits are compared along with the permissions: a
    // regular file that became a directory would differ here even with equal permissions.
    unsigned mode = 0;
    // Tells a file written in place from one replaced by a new file of the same name and bytes,
    // which would have another inode.
    unsigned long long inode = 0;
    unsigned long long links = 0;
    std::string bytes;
    // Compares member by member; the comparison of two snapshots as maps rests on it.
    bool operator==(const Entry&) const = default;
};

// Records one level of the directory, keyed by file name. The map sorts its keys, so the
// unspecified order of directory_iterator does not matter. A subdirectory counts as one entry: its
// mode, inode and links are compared, not the files in it.
std::map<std::string, Entry> snapshot(const fs::path& directory) {
    std::map<std::string, Entry> entries;
    for (const auto& item : fs::directory_iterator(directory)) {
        struct stat status {};
        // lstat describes the name itself, so a symbolic link would be recorded as a link and not
        // as the file it points to.
        lstat(item.path().c_str(), &status);
        Entry& entry = entries[item.path().filename().string()];
        entry.mode = status.st_mode;
        entry.inode = status.st_ino;
        entry.links = status.st_nlink;
        // Only regular files are opened. One row makes qel.ini a FIFO, and an ordinary open of
        // that for reading would wait for a writer; its bytes stay empty and its mode tells what
        // it is.
        entry.bytes = S_ISREG(status.st_mode) ? slurp(item.path()) : "";
    }
    return entries;
}

using Make = std::function<void(const fs::path&)>;

// Builds the usual preparation, a lone qel.ini with the given text. The text is captured by value
// because the function runs later, when run_binary prepares the directory, and the argument may be
// gone by then.
Make settings_file(const std::string& text) {
    return [text](const fs::path& dir) { put(dir / "qel.ini", text); };
}

// One command line that must change nothing. In the rows, status 2 goes with arguments that are
// refused, 255 with a file that cannot be set, 1 with contents of the wrong shape, and 0 with
// values the file already holds.
struct RefusalRow {
    const char* name;
    Make make;
    std::vector<std::string> arguments;
    int status;
    // A text that ends in "!\n" is the exception to the exact match: what stands before the mark
    // is only the required beginning.
    std::string errors;  // exact, {dir} for the run directory
};

// Each row runs the binary once in a directory of its own making and compares snapshots from
// before and after. The row with status 0 belongs here too: setting values that are already there
// must neither rewrite the file under a new inode nor leave a qel.ini.old.
TEST(SetFile, EveryRefusalLeavesTheDirectoryAsItWas) {
    const RefusalRow rows[] = {
        {.name = "an unknown key",
         .make = settings_file(complete_settings),
         .arguments = {"--set", "lagpaek=300"},
         .status = 2,
         .errors = "qelini: --set: no key is called 'lagpaek'; the keys are gamemode, pingmax, pingmin, laghelp_str, "
                   "laghelp_rst, lagpeak, lagtimeout, lagbare, qelsickremove, lagpent, lagsick, qelmanageobservers, "
                   "laginvisible, lagverbose, lagslag, lagsuicide, noqelhelp\n"},
        {.name = "no '='",
         .make = settings_file(complete_settings),
         .arguments = {"--set", "lagpeak", "qel.ini"},
         .status = 2,
         .errors = "qelini: --set takes KEY=VALUE, not 'lagpeak'\n"},
        {.name = "no key before '='",
         .make = settings_file(complete_settings),
         .arguments = {"--set", "=300"},
         .status = 2,
         .errors = "qelini: --set takes KEY=VALUE, not '=300'\n"},
        {.name = "no KEY=VALUE",
         .make = settings_file(complete_settings),
         .arguments = {"--set"},
         .status = 2,
         .errors = "qelini: a KEY=VALUE is missing after '--set'\nTry 'qelini --help'.\n"},
        {.name = "a key twice",
         .make = settings_file(complete_settings),
         .arguments = {"--set", "lagpeak=300", "--set", "lagpeak=300"},
         .status = 2,
         .errors = "qelini: --set: lagpeak is given twice\n"},
        {.name = "a value no answer gives",
         .make = settings_file(complete_settings),
         .arguments = {"--set", "lagtimeout=45"},
         .status = 2,
         .errors = "qelini: cannot set lagtimeout to '45': the value is an odd number, so not a multiple of ten: a run "
                   "writes ten times a whole number of "
                   "seconds here\n"},
        {.name = "a custom-pass key of a preset file",
         .make = settings_file(complete_settings),
         .arguments = {"--set", "lagpeak=300", "--set", "pingmax=300"},
         .status = 2,
         .errors = "qelini: cannot set pingmax: qel.ini holds a preset game mode and no custom pass; the dialogue "
                   "(qelini) enters your own values\n"},
        {.name = "standard input",
         .make = settings_file(complete_settings),
         .arguments = {"--set", "lagpeak=300", "-"},
         .status = 2,
         .errors = "qelini: --set changes a file in place: standard input cannot be set\n"},
        {.name = "a file of another directory",
         .make =
             [](const fs::path& dir) {
                 fs::create_directory(dir / "sub");
                 // The file in the subdirectory is complete, so the refusal can only come from
                 // where it lies, not from what it holds.
                 put(dir / "sub" / "qel.ini", complete_settings);
             },
         .arguments = {"--set", "lagpeak=300", "sub/qel.ini"},
         .status = 2,
         .errors = "qelini: --set changes a file of the current directory: sub/qel.ini is elsewhere (cd there "
                   "first)\n"},
        {.name = "a missing file, not created",
         .make = [](const fs::path&) {},
         .arguments = {"--set", "lagpeak=300"},
         .status = 255,
         .errors = "qelini: cannot set qel.ini: No such file or directory\n"},
        {.name = "a directory",
         .make = [](const fs::path& dir) { fs::create_directory(dir / "qel.ini"); },
         .arguments = {"--set", "lagpeak=300"},
         .status = 255,
         .errors = "qelini: cannot set qel.ini: Is a directory\n"},
        {.name = "a FIFO, not waited on",
         .make = [](const fs::path& dir) { mkfifo((dir / "qel.ini").c_str(), 0644); },
         .arguments = {"--set", "lagpeak=300"},
         .status = 255,
         .errors = "qelini: cannot set qel.ini: it is a FIFO; only a regular file is read\n"},
        {.name = "a file with two names",
         .make =
             [](const fs::path& dir) {
                 put(dir / "settings", complete_settings);
                 // The second name raises the link count to 2, the number the message gives. Both
                 // names are in the snapshot with one inode, so a write through either would show
                 // under both.
                 fs::create_hard_link(dir / "settings", dir / "qel.ini");
             },
         .arguments = {"--set", "lagpeak=300"},
         .status = 255,
         .errors = "qelini: cannot set qel.ini: it has 2 names (hard links); writing it would change the file under "
                   "its other names too\n"},
        {.name = "a file broken off",
         .make = settings_file(testing::broken_off_settings),
         .arguments = {"--set", "lagpeak=300"},
         .status = 1,
         .errors = "qelini: qel.ini, line 3: !\n"},
        {.name = "nothing to change",
         .make = settings_file(complete_settings),
         .arguments = {"--set", "lagpeak=1000", "--set", "gamemode=2"},
         .status = 0,
         .errors = ""},
        {.name = "a directory in the way of the copy",
         .make =
             [](const fs::path& dir) {
                 put(dir / "qel.ini", complete_settings);
                 // qel.ini itself could be set here; only the copy fails. That the file is
                 // unchanged afterwards shows that the copy comes before the first write to
                 // qel.ini.
                 fs::create_directory(dir / "qel.ini.old");
             },
         .arguments = {"--set", "lagpeak=300"},
         .status = 255,
         .errors = "qelini: cannot set qel.ini: what it holds cannot be kept in qel.ini.old (Is a directory), so it "
                   "is left as it was; free some space, move what is in the way of qel.ini.old, or keep qel.ini "
                   "elsewhere and empty it (: > qel.ini) to go on\n"},
    };
    for (const RefusalRow& row : rows) {
        std::map<std::string, Entry> before;
        std::map<std::string, Entry> after;
        RunOptions options;
        options.arguments = row.arguments;
        // The snapshot is taken after the row's files are made, so that making them does not count
        // as a change.
        options.prepare = [&](const fs::path& dir) {
            row.make(dir);
            before = snapshot(dir);
        };
        options.inspect = [&](const fs::path& dir) { after = snapshot(dir); };
        const BinaryRun run = run_binary("", options);
        EXPECT_EQ(run.status, row.status) << row.name;
        EXPECT_EQ(run.output, "") << row.name;
        if (row.errors.ends_with("!\n")) {
            EXPECT_EQ(run.errors.rfind(row.errors.substr(0, row.errors.size() - 2), 0), 0U) << run.errors;
            EXPECT_NE(run.errors.find("; nothing is set (qelini --show lists what differs from what a run writes)\n"),
                      std::string::npos)
                << run.errors;
        } else {
            EXPECT_EQ(run.errors, row.errors) << row.name;
        }
        // The maps compare names as well as entries, so a stray qel.ini.old or temporary file
        // fails the row just as a changed byte, mode, inode or link count does.
        EXPECT_TRUE(after == before) << row.name;
    }
}

// One set that succeeds: the whole file before and after it, byte for byte, and the lines printed
// for the keys that changed.
struct ChangeRow {
    const char* name;
    std::string before;
    // The default differs from 0644, which a new file commonly gets under a umask of 022, so a
    // copy made without taking over the mode would be noticed.
    unsigned mode = 0640;
    std::vector<std::string> arguments;
    std::string after;
    std::string output;
};

// Expected on standard error even when a set succeeds, which leaves standard output to the lines
// of the change. {dir} stands for the run directory.
const std::string kept_note =
    "qelini: the old settings were kept in qel.ini.old in {dir} (mv qel.ini.old qel.ini brings them back; qelini "
    "--diff shows what changed)\n";

TEST(SetFile, ChangesTheFileInPlaceAndKeepsItsBytesInTheOldCopy) {
    // Twelve rejected passes of the longest answers: more than 4 KiB of answers.
    std::string long_passes;
    // The two 255-character answers of a pass take 512 bytes with their line breaks, so twelve
    // passes give 6144 bytes from these alone.
    for (int pass = 0; pass < 12; ++pass) {
        long_passes += "pingmax " + std::string(255, 'x') + "\npingmin " + std::string(255, 'y') +
                       "\nlaghelp_str 0.50\nlaghelp_rst 0.50\n";
    }
    std::string replaced_lagpeak = testing::later_records;
    // "lagpeak 1000" is 12 characters long, so only the record is replaced and its line break
    // stays. If the sample held no such record, replace would throw instead of building a wrong
    // expectation.
    replaced_lagpeak.replace(replaced_lagpeak.find("lagpeak 1000"), 12, "lagpeak 300");
    const std::string custom = testing::accepted_records + testing::later_records;
    // The first row also pins the written form: 0.6 is stored as 0.60 and explained as 1.6 times
    // the damage. In the last row one gamemode line takes the place of the four custom-pass lines,
    // the later keys stay, and the CR LF line ends are kept.
    const ChangeRow rows[] = {
        {.name = "a later key and a bonus",
         .before = custom,
         .arguments = {"--set", "lagpeak=300", "--set", "laghelp_str=0.6"},
         .after = "pingmax 1000\npingmin 100\nlaghelp_str 0.60\nlaghelp_rst 0.25\nlagpeak 300\nlagtimeout 30\n"
                  "lagbare 60\nqelsickremove 1\nlagpent 4\nlagsick 1\nqelmanageobservers 1\nlaginvisible 1\n"
                  "lagverbose 0\nlagslag 1\nlagsuicide 1\nnoqelhelp 0\n",
         .output = "laghelp_str 0.25 -> 0.60: a high-ping player does at most 1.6 times his normal damage (the "
                   "answer 1.6, less 1)\nlagpeak 1000 -> 300: a high-ping player gets lag sickness at a ping of 300\n"},
        {.name = "a file whose answers fill more than one block of input",
         .before = long_passes + testing::accepted_records + testing::later_records,
         .arguments = {"--set", "lagpeak=300"},
         .after = long_passes + testing::accepted_records + replaced_lagpeak,
         .output = "lagpeak 1000 -> 300: a high-ping player gets lag sickness at a ping of 300\n"},
        {.name = "a preset for custom passes, a file of CR LF lines, named after --",
         .before = testing::with_crlf(custom),
         .mode = 0600,
         .arguments = {"--set", "gamemode=0", "--", "qel.ini"},
         .after = testing::with_crlf("gamemode 0\n" + testing::later_records),
         .output = "gamemode (none) -> 0: the preset Normal Mode; what it sets is the add-on's\n"},
    };
    for (const ChangeRow& row : rows) {
        std::map<std::string, Entry> before;
        std::map<std::string, Entry> after;
        RunOptions options;
        options.arguments = row.arguments;
        options.prepare = [&](const fs::path& dir) {
            put(dir / "qel.ini", row.before);
            // Set explicitly after the file is written, since the umask does not touch permissions
            // given this way, and before the snapshot, which supplies the mode expected of both
            // files.
            fs::permissions(dir / "qel.ini", static_cast<fs::perms>(row.mode));
            before = snapshot(dir);
        };
        options.inspect = [&](const fs::path& dir) { after = snapshot(dir); };
        const BinaryRun run = run_binary("", options);
        EXPECT_EQ(run.status, 0) << row.name;
        EXPECT_EQ(run.output, row.output) << row.name;
        EXPECT_EQ(run.errors, kept_note) << row.name;
        // Exactly qel.ini and qel.ini.old may remain. This has to come before the lookups below,
        // because operator[] would add an empty entry for a missing name and so change the count.
        ASSERT_EQ(after.size(), 2U) << run.files;
        EXPECT_EQ(after["qel.ini"].bytes, row.after) << row.name;
        // The same inode means that the file was written in place, not replaced by renaming a new
        // one over it.
        EXPECT_EQ(after["qel.ini"].inode, before["qel.ini"].inode) << row.name;
        EXPECT_EQ(after["qel.ini"].mode, before["qel.ini"].mode) << row.name;
        EXPECT_EQ(after["qel.ini.old"].bytes, row.before) << row.name;
        // The copy must take the mode of the file it keeps: settings readable only by their owner,
        // 0600 in the last row, stay so in qel.ini.old.
        EXPECT_EQ(after["qel.ini.old"].mode, before["qel.ini"].mode) << row.name;
    }
}

TEST(SetFile, AWriteThatFailsNamesTheOldCopy) {
    // Rejected passes make the file longer than the messages, which the
    // limit on file sizes cuts too.
    std::string before;
    for (int pass = 0; pass < 8; ++pass) {
        before += "pingmax 500\npingmin 50\nlaghelp_str 0.50\nlaghelp_rst 0.50\n";
    }
    before += testing::accepted_records + testing::later_records;
    RunOptions options;
    options.arguments = {"--set", "lagpeak=100000"};
    options.prepare = [&](const fs::path& dir) { put(dir / "qel.ini", before); };
    // The new value makes the file two bytes longer (1000 becomes 100000), and the limit allows
    // one. The old copy, as long as the file before, therefore fits, while the write of the new
    // file fails just short of its end.
    options.file_size_limit = static_cast<long>(before.size()) + 1;
    std::string old;
    std::string left;
    options.inspect = [&](const fs::path& dir) {
        old = slurp(dir / "qel.ini.old");
        left = slurp(dir / "qel.ini");
    };
    const BinaryRun run = run_binary("", options);
    EXPECT_EQ(run.status, 255);
    // What the write left is cut back to its last whole line of the new file.
    std::string after = before;
    // The search includes the line break before the key, so it matches only at the start of a
    // line; adding 1 steps over that break. The replacement then runs up to the next line break
    // and leaves it in place.
    const std::size_t lagpeak = after.find("\nlagpeak ") + 1;
    after.replace(lagpeak, after.find('\n', lagpeak) - lagpeak, "lagpeak 100000");
    // Must stop the test when nothing is left, since back() on an empty string is undefined.
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.back(), '\n');
    // Whatever was left must be a beginning of the new file. Old bytes remaining from the lagpeak
    // line on would fail this, as would a mixture of the two.
    EXPECT_EQ(after.compare(0, left.size(), left), 0) << "not the start of the new file:\n" << left;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, kept_note +
                              "qelini: qel.ini was not written completely: File too large; its settings before are "
                              "kept in qel.ini.old (mv qel.ini.old qel.ini brings them back)\n");
    EXPECT_EQ(old, before);
}

// The file is changed before the lines that show the change are written:
// their failure says that it is.
TEST(SetFile, ChangeLinesThatCannotBeWrittenSayTheFileIsChanged) {
    RunOptions options;
    options.arguments = {"--set", "lagpeak=300"};
    // Standard output fails as a full device does, while the run directory can still be written,
    // so only the report of the change is lost.
    options.output = RunOptions::Output::device_full;
    options.prepare = [](const fs::path& dir) { put(dir / "qel.ini", "gamemode 1\n" + testing::later_records); };
    std::string after;
    options.inspect = [&](const fs::path& dir) { after = slurp(dir / "qel.ini"); };
    const BinaryRun run = run_binary("", options);
    // Status 3 keeps this case apart from the 255 of a file that could not be written: here the
    // set itself is done.
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.errors, kept_note +
                              "qelini: cannot write the lines of the change (qel.ini in {dir} is changed): No space "
                              "left on device\n");
    // The line breaks on both sides make this a whole-line match; "lagpeak 3000" would not pass.
    EXPECT_NE(after.find("\nlagpeak 300\n"), std::string::npos) << after;
}

// What a set wrote reads back as a run's file: --show finds it of a run's
// shape with the new value, and its answers make it again.
TEST(SetFile, ShowAndAnswersAgreeWithWhatASetWroteOverGeneratedFiles) {
    // Values as a user types them. "0.5" is deliberately not in the two-decimal form of the file,
    // and laghelp_rst and pingmin exist only in files with custom passes.
    const std::vector<std::pair<std::string, std::string>> sets = {
        {"lagpeak", "450"}, {"lagtimeout", "40"},   {"gamemode", "1"},    {"qelsickremove", "0"},
        {"noqelhelp", "1"}, {"laghelp_rst", "0.5"}, {"lagverbose", "-3"}, {"pingmin", "25"},
    };
    testing::AnswerStreams streams(32);
    // With eight sets and 24 files, the remainder of i gives each set three different files.
    for (unsigned i = 0; i < 24; ++i) {
        const std::string written = run_binary(streams.next()).settings;
        const auto& [key, value] = sets[i % sets.size()];
        // A file that begins with gamemode holds a preset and has no custom-pass keys.
        const bool preset = written.rfind("gamemode", 0) == 0;
        RunOptions options;
        options.arguments = {"--set", key + "=" + value};
        options.prepare = [&](const fs::path& dir) { put(dir / "qel.ini", written); };
        std::string changed;
        options.inspect = [&](const fs::path& dir) { changed = slurp(dir / "qel.ini"); };
        const BinaryRun set = run_binary("", options);
        // These two keys cannot be set in a preset file, so the refusal is the whole check and
        // there is no changed file to read back. Setting gamemode in a custom file is not refused
        // and goes on below.
        if (preset && (key == "laghelp_rst" || key == "pingmin")) {
            EXPECT_EQ(set.status, 2) << written;
            continue;
        }
        ASSERT_EQ(set.status, 0) << written << set.errors;
        RunOptions from_input;
        from_input.arguments = {"--show", "-"};
        const BinaryRun show = run_binary(changed, from_input);
        EXPECT_EQ(show.status, 0) << changed << show.output;
        // The file holds 0.50 for the typed 0.5, and --show gives the value as the file holds it.
        const std::string shown_value = key == "laghelp_rst" ? "0.50" : value;
        // The colons around key and value make the match exact: a wanted ": noqelhelp 1: " is not
        // found in a line that shows 10.
        EXPECT_NE(show.output.find(": " + key + " " + shown_value + ": "), std::string::npos) << show.output;
        from_input.arguments = {"--answers", "-"};
        const BinaryRun answers = run_binary(changed, from_input);
        ASSERT_EQ(answers.status, 0) << changed;
        // Closes the circle: the answers drawn from the changed file, typed into a plain run, must
        // write the same bytes. A set thus leaves only what a run could have written itself.
        EXPECT_EQ(run_binary(answers.output).settings, changed) << answers.output;
    }
}

}  // namespace
}  // namespace qelini
