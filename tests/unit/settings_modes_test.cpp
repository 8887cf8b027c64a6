// The command line of the modes that read a settings file back: which
// arguments they refuse, and how a file's name stands in their messages.
#include "dialogue/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/exit_status.hpp"
#include "memory_console.hpp"

namespace qelini {
namespace {

struct ModeRun {
    int status = 0;
    std::string errors;
};

ModeRun run_mode(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "qelini");
    testing::MemoryConsole memory;
    ModeRun run;
    run.status = answer_arguments(static_cast<int>(arguments.size()), arguments.data(), memory.console);
    memory.console.flush();
    run.errors = memory.errors.text;
    return run;
}

// Every argument of two or more bytes that begins with '-' is an option, and
// these modes take none; "-" alone is standard input, "--" ends the options,
// and one file at most is named.
TEST(SettingsModes, AnyOptionOrASecondFileIsRefusedBeforeAFileIsRead) {
    struct Row {
        std::vector<const char*> arguments;
        std::string refused;
    };
    const Row rows[] = {
        {{"--show", "-x"}, "unknown argument '-x'"},
        {{"--answers", "-1"}, "unknown argument '-1'"},
        {{"--show", "-", "-x"}, "unknown argument '-x'"},
        {{"--show", "--", "-", "-x"}, "unexpected argument '-x'"},
    };
    for (const Row& row : rows) {
        const ModeRun run = run_mode(row.arguments);
        EXPECT_EQ(run.status, exit_usage) << row.refused;
        EXPECT_EQ(run.errors, "qelini: " + row.refused + "\nTry 'qelini --help'.\n");
    }
}

// A name stands in a message as it is while a terminal shows every byte of
// it as itself; a blank, a control byte, a byte from 127 up, either quote or a
// backslash put it between single quotes, escaped.
TEST(SettingsModes, ANameIsQuotedWhenATerminalWouldNotShowItAsItIs) {
    struct Row {
        std::string name;
        std::string shown;
    };
    const std::string missing = "/nonexistent-qelini-dir/";
    const Row rows[] = {
        {missing + "plain~!", missing + "plain~!"},
        {missing + "a b", "'" + missing + "a b'"},
        {missing + "tab\t", "'" + missing + "tab\\x09'"},
        {missing + "del\x7f", "'" + missing + "del\\x7f'"},
        {missing + "high\xc3\xa9", "'" + missing + "high\\xc3\\xa9'"},
        {missing + "it's", "'" + missing + "it\\'s'"},
        {missing + "back\\slash", "'" + missing + "back\\\\slash'"},
        {missing + "say \"hi\"", "'" + missing + "say \"hi\"'"},
    };
    for (const Row& row : rows) {
        for (const char* mode : {"--show", "--answers"}) {
            const ModeRun run = run_mode({mode, row.name.c_str()});
            EXPECT_EQ(run.status, exit_settings_failed) << row.name;
            EXPECT_EQ(run.errors, "qelini: cannot read " + row.shown +
                                      ": cannot reach /nonexistent-qelini-dir: No such file or directory\n")
                << mode;
        }
    }
}

}  // namespace
}  // namespace qelini
