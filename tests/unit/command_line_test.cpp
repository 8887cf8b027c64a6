// The one parser of the command line, for every mode: which mode and file it
// reads, and which argument it refuses and why.
#include "dialogue/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/exit_status.hpp"
#include "memory_console.hpp"

namespace qelini {
namespace {

// One command line, without the program's name, and what the parser must make of it. The defaults
// describe a plain dialogue, so a row names just what differs from that.
struct Row {
    std::vector<const char*> arguments;
    Mode mode = Mode::dialogue;
    const char* file = nullptr;
    const char* second_file = nullptr;
    bool json = false;
    std::string complaint{};  // empty: taken
    std::string argument{};
    // Filled where the complaint alone would not explain the refusal, as when both files of --diff
    // are standard input. It is compared on every row, so elsewhere the parser must leave it
    // empty.
    std::string reason{};
};

// The first argument chooses the mode, and -- ends the options once: in "--show -- --" the second
// one is a file name, while the dialogue, which takes no file, refuses it. "Unknown" is said of an
// option the mode does not have or a first argument that is no mode, "unexpected" of one too many.
// After --help, --version and --check an extra argument is unexpected even if it looks like an
// option.
TEST(CommandLine, ReadsTheModeAndItsFileOrNamesTheArgumentItRefuses) {
    // --set takes the next argument as its value whatever it looks like: in "--set -x --set -- f"
    // the values are -x and --, and f is the file. When both files of --diff are standard input,
    // the second is the one refused, even if the two use different names for it, such as - and
    // /dev/stdin. The names are matched as written, so /dev/fd/00 is accepted beside -.
    const Row rows[] = {
        {.arguments = {}, .mode = Mode::dialogue},
        {.arguments = {"--"}, .mode = Mode::dialogue},
        {.arguments = {"--", "--"}, .complaint = "unexpected argument", .argument = "--"},
        {.arguments = {"--", "-h"}, .complaint = "unexpected argument", .argument = "-h"},
        {.arguments = {"--", "--show"}, .complaint = "unexpected argument", .argument = "--show"},
        {.arguments = {"-h"}, .mode = Mode::help},
        {.arguments = {"--help", "--"}, .mode = Mode::help},
        {.arguments = {"--help", "--", "--"}, .complaint = "unexpected argument", .argument = "--"},
        {.arguments = {"--help", "-x"}, .complaint = "unexpected argument", .argument = "-x"},
        {.arguments = {"--version", "--help"}, .complaint = "unexpected argument", .argument = "--help"},
        {.arguments = {"--version", "a", "-x"}, .complaint = "unexpected argument", .argument = "a"},
        {.arguments = {"-x", "--help"}, .complaint = "unknown argument", .argument = "-x"},
        {.arguments = {"qel.ini"}, .complaint = "unknown argument", .argument = "qel.ini"},
        {.arguments = {""}, .complaint = "unknown argument", .argument = ""},
        {.arguments = {"--show"}, .mode = Mode::show},
        {.arguments = {"--answers", "-"}, .mode = Mode::answers, .file = "-"},
        {.arguments = {"--show", "a", "--"}, .mode = Mode::show, .file = "a"},
        {.arguments = {"--show", "--", "-x"}, .mode = Mode::show, .file = "-x"},
        {.arguments = {"--show", "--", "--"}, .mode = Mode::show, .file = "--"},
        {.arguments = {"--show", "a", "-x"}, .complaint = "unknown argument", .argument = "-x"},
        {.arguments = {"--show", "a", "b"}, .complaint = "unexpected argument", .argument = "b"},
        {.arguments = {"--answers", "--", "a", "-x"}, .complaint = "unexpected argument", .argument = "-x"},
        {.arguments = {"--show", "--json"}, .mode = Mode::show, .json = true},
        {.arguments = {"--show", "a", "--json"}, .mode = Mode::show, .file = "a", .json = true},
        {.arguments = {"--show", "--", "--json"}, .mode = Mode::show, .file = "--json"},
        {.arguments = {"--show", "--json", "--json"}, .complaint = "unexpected argument", .argument = "--json"},
        {.arguments = {"--answers", "--json"}, .complaint = "unknown argument", .argument = "--json"},
        {.arguments = {"--json", "--show"}, .complaint = "unknown argument", .argument = "--json"},
        {.arguments = {"--help", "--json"}, .complaint = "unexpected argument", .argument = "--json"},
        {.arguments = {"--check"}, .mode = Mode::check},
        {.arguments = {"--check", "--"}, .mode = Mode::check},
        {.arguments = {"--check", "answers"}, .complaint = "unexpected argument", .argument = "answers"},
        {.arguments = {"--check", "--json"}, .complaint = "unexpected argument", .argument = "--json"},
        {.arguments = {"--", "--check"}, .complaint = "unexpected argument", .argument = "--check"},
        {.arguments = {"--diff"}, .mode = Mode::diff},
        {.arguments = {"--diff", "a"}, .mode = Mode::diff, .file = "a"},
        {.arguments = {"--diff", "-", "b"}, .mode = Mode::diff, .file = "-", .second_file = "b"},
        {.arguments = {"--diff", "a", "-"}, .mode = Mode::diff, .file = "a", .second_file = "-"},
        {.arguments = {"--diff", "--", "-a", "-b"}, .mode = Mode::diff, .file = "-a", .second_file = "-b"},
        {.arguments = {"--diff", "a", "b", "c"}, .complaint = "unexpected argument", .argument = "c"},
        {.arguments = {"--diff", "--json"}, .complaint = "unknown argument", .argument = "--json"},
        {.arguments = {"--diff", "-", "-"},
         .complaint = "unexpected argument",
         .argument = "-",
         .reason = "standard input can be only one of the two files"},
        // The names of descriptor 0 are standard input too, whatever it is.
        {.arguments = {"--diff", "-", "/dev/stdin"},
         .complaint = "unexpected argument",
         .argument = "/dev/stdin",
         .reason = "standard input can be only one of the two files"},
        {.arguments = {"--diff", "/dev/fd/0", "-"},
         .complaint = "unexpected argument",
         .argument = "-",
         .reason = "standard input can be only one of the two files"},
        {.arguments = {"--diff", "/proc/self/fd/0", "/dev/fd/0"},
         .complaint = "unexpected argument",
         .argument = "/dev/fd/0",
         .reason = "standard input can be only one of the two files"},
        {.arguments = {"--diff", "/dev/stdin", "/proc/thread-self/fd/0"},
         .complaint = "unexpected argument",
         .argument = "/proc/thread-self/fd/0",
         .reason = "standard input can be only one of the two files"},
        {.arguments = {"--diff", "/dev/fd/00", "-"}, .mode = Mode::diff, .file = "/dev/fd/00", .second_file = "-"},
        {.arguments = {"--diff", "/dev/fd/1", "/dev/stdin"},
         .mode = Mode::diff,
         .file = "/dev/fd/1",
         .second_file = "/dev/stdin"},
        {.arguments = {"--set", "lagpeak=1"}, .mode = Mode::set},
        {.arguments = {"--set", "-x", "--set", "--", "f"}, .mode = Mode::set, .file = "f"},
        {.arguments = {"--set", "a=1", "f", "--set", "b=2"}, .mode = Mode::set, .file = "f"},
        {.arguments = {"--set", "a=1", "--", "--set"}, .mode = Mode::set, .file = "--set"},
        {.arguments = {"--set"}, .complaint = "a KEY=VALUE is missing after", .argument = "--set"},
        {.arguments = {"--set", "a=1", "--set"}, .complaint = "a KEY=VALUE is missing after", .argument = "--set"},
        {.arguments = {"--set", "a=1", "-x"}, .complaint = "unknown argument", .argument = "-x"},
        {.arguments = {"--set", "a=1", "f", "g"}, .complaint = "unexpected argument", .argument = "g"},
        {.arguments = {"--show", "--set", "a=1"}, .complaint = "unknown argument", .argument = "--set"},
    };
    for (const Row& row : rows) {
        // The whole command line goes into each message, since all rows run in one test and the
        // line number of a failed check would not tell them apart.
        std::string shown;
        for (const char* argument : row.arguments) {
            shown += std::string(" ") + argument;
        }
        const CommandLine line = read_command_line(row.arguments);
        EXPECT_EQ(std::string(line.complaint), row.complaint) << shown;
        EXPECT_EQ(std::string(line.argument), row.argument) << shown;
        EXPECT_EQ(std::string(line.reason), row.reason) << shown;
        // A refused row states no mode or file, so its defaults must not be compared; what these
        // fields hold after a refusal is left open.
        if (row.complaint.empty()) {
            // Makes the comparison one of texts: two const char* would be compared as addresses,
            // and a std::string must not be built from a null pointer, hence "(none)" for a file
            // not given.
            auto named = [](const char* file) { return file == nullptr ? "(none)" : std::string(file); };
            EXPECT_EQ(line.mode, row.mode) << shown;
            EXPECT_EQ(named(line.file), named(row.file)) << shown;
            EXPECT_EQ(named(line.second_file), named(row.second_file)) << shown;
            EXPECT_EQ(line.json, row.json) << shown;
        }
    }
}

TEST(CommandLine, TakesEachSetsKeyValueAsGivenAndInOrder) {
    // The first --set takes -x and f is the file. The second takes --, which therefore does not
    // end the options, so the third is still read as --set. In a=b=c nothing is split at this
    // stage, nor is -x refused for having no equals sign.
    const std::vector<const char*> arguments = {"--set", "-x", "f", "--set", "--", "--set", "a=b=c"};
    const CommandLine line = read_command_line(arguments);
    // Stops the test on a refusal, because a string is built from line.file below and that needs a
    // file to be there.
    ASSERT_TRUE(line.complaint.empty());
    EXPECT_EQ(line.assignments, (std::vector<std::string_view>{"-x", "--", "a=b=c"}));
    EXPECT_EQ(std::string(line.file), "f");
}

// Which command lines run --check, the dialogue or neither.
TEST(CommandLine, StartsCheckOnlyForCheckAlone) {
    // Here the arguments start with the program's name, unlike the lists given to
    // read_command_line. A refused line such as "--check a" starts neither, and so does a line for
    // another mode, such as --show.
    const struct {
        std::vector<const char*> argv;
        bool check;
        bool dialogue;
    } rows[] = {
        {{"qelini", "--check"}, true, false},
        {{"qelini", "--check", "--"}, true, false},
        {{"qelini", "--check", "a"}, false, false},
        {{"qelini"}, false, true},
        {{"qelini", "--"}, false, true},
        {{"qelini", "--show"}, false, false},
    };
    for (const auto& row : rows) {
        // The vector has no null pointer after its last argument, so this count is the only bound
        // on what may be read.
        const int argc = static_cast<int>(row.argv.size());
        // The row with the name alone has no second entry, hence the test of argc before reading
        // it.
        SCOPED_TRACE(argc > 1 ? row.argv[1] : "(nothing)");
        EXPECT_EQ(starts_check(argc, row.argv.data()), row.check);
        EXPECT_EQ(starts_dialogue(argc, row.argv.data()), row.dialogue);
    }
}

// A first argument that is no option is most likely an answer file: the
// refusal points at standard input, between its two lines; nothing else is
// said of other refusals.
TEST(CommandLine, AFileNamedAsTheFirstArgumentIsPointedAtStandardInput) {
    const std::string hint =
        "qelini: the dialogue reads its answers from standard input, not from a file named as an argument: qelini < "
        "FILE\n";
    // A leading dash makes a first argument count as an option, a lone - included, so those rows
    // get no hint. Neither does the "a" after --check or --, which is unexpected rather than
    // unknown. The extra x after "my answers" goes unmentioned, as only the first argument refused
    // is named.
    const struct {
        std::vector<const char*> argv;
        std::string errors;
    } rows[] = {
        {{"qelini", "expert.answers"}, "qelini: unknown argument 'expert.answers'\n" + hint + "Try 'qelini --help'.\n"},
        {{"qelini", "my answers", "x"}, "qelini: unknown argument 'my answers'\n" + hint + "Try 'qelini --help'.\n"},
        {{"qelini", "-x"}, "qelini: unknown argument '-x'\nTry 'qelini --help'.\n"},
        {{"qelini", "-"}, "qelini: unknown argument '-'\nTry 'qelini --help'.\n"},
        {{"qelini", "--check", "a"}, "qelini: unexpected argument 'a'\nTry 'qelini --help'.\n"},
        {{"qelini", "--", "a"}, "qelini: unexpected argument 'a'\nTry 'qelini --help'.\n"},
    };
    for (const auto& row : rows) {
        // Each row needs at least one argument after the name, as this reads the second entry
        // without a check.
        SCOPED_TRACE(row.argv[1]);
        testing::MemoryConsole memory;
        EXPECT_EQ(answer_arguments(static_cast<int>(row.argv.size()), row.argv.data(), memory.console), exit_usage);
        // The console may hold text back until it is flushed, so without this the check for an
        // empty standard output would prove little.
        memory.console.flush();
        // The whole text is compared, so a further line, or the hint in another place, fails the
        // row.
        EXPECT_EQ(memory.errors.text, row.errors);
        EXPECT_EQ(memory.output.text, "");
    }
}

}  // namespace
}  // namespace qelini
