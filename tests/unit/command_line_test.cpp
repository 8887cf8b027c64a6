// The one parser of the command line, for every mode: which mode and file it
// reads, and which argument it refuses and why.
#include "dialogue/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qelini {
namespace {

struct Row {
    std::vector<const char*> arguments;
    Mode mode = Mode::dialogue;
    const char* file = nullptr;
    const char* second_file = nullptr;
    bool json = false;
    std::string complaint{};  // empty: taken
    std::string argument{};
    std::string reason{};
};

TEST(CommandLine, ReadsTheModeAndItsFileOrNamesTheArgumentItRefuses) {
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
        std::string shown;
        for (const char* argument : row.arguments) {
            shown += std::string(" ") + argument;
        }
        const CommandLine line = read_command_line(row.arguments);
        EXPECT_EQ(std::string(line.complaint), row.complaint) << shown;
        EXPECT_EQ(std::string(line.argument), row.argument) << shown;
        EXPECT_EQ(std::string(line.reason), row.reason) << shown;
        if (row.complaint.empty()) {
            auto named = [](const char* file) { return file == nullptr ? "(none)" : std::string(file); };
            EXPECT_EQ(line.mode, row.mode) << shown;
            EXPECT_EQ(named(line.file), named(row.file)) << shown;
            EXPECT_EQ(named(line.second_file), named(row.second_file)) << shown;
            EXPECT_EQ(line.json, row.json) << shown;
        }
    }
}

TEST(CommandLine, TakesEachSetsKeyValueAsGivenAndInOrder) {
    const std::vector<const char*> arguments = {"--set", "-x", "f", "--set", "--", "--set", "a=b=c"};
    const CommandLine line = read_command_line(arguments);
    ASSERT_TRUE(line.complaint.empty());
    EXPECT_EQ(line.assignments, (std::vector<std::string_view>{"-x", "--", "a=b=c"}));
    EXPECT_EQ(std::string(line.file), "f");
}

}  // namespace
}  // namespace qelini
