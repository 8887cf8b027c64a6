// The answers --answers prints: on a terminal a line with a byte outside
// printable ASCII is shown quoted and escaped, and standard error says the
// screen cannot be fed back; into a file or a pipe every byte is written as
// it is.
#include "dialogue/answers_on_screen.hpp"

#include <gtest/gtest.h>

#include <string>

#include "memory_console.hpp"

namespace qelini {
namespace {

const std::string one_escaped =
    "qelini: 1 answer holds bytes that are not printable ASCII, shown quoted and escaped as --show shows them, so "
    "this screen cannot be fed back to a run; into a file or a pipe, --answers writes them exactly\n";

TEST(AnswersOnScreen, ATerminalIsShownEveryByteOutsidePrintableAsciiEscapedAndToldSo) {
    struct Row {
        const char* name;
        std::string answers;
        std::string on_terminal;
        std::string errors;
    };
    const Row rows[] = {
        {.name = "printable answers as they are",
         .answers = "1\n1000\n~/x\"y\\\n",
         .on_terminal = "1\n1000\n~/x\"y\\\n",
         .errors = ""},
        {.name = "an escape sequence",
         .answers = "1\n\x1b[2J\n0\n",
         .on_terminal = "1\n\"\\x1b[2J\"\n0\n",
         .errors = one_escaped},
        {.name = "a bell, a delete, a byte from 128 up, with a quote and a backslash",
         .answers = "a\x07\n\"\x7f\\\n\xc3\xa9\n",
         .on_terminal = "\"a\\x07\"\n\"\\\"\\x7f\\\\\"\n\"\\xc3\\xa9\"\n",
         .errors =
             "qelini: 3 answers hold bytes that are not printable ASCII, shown quoted and escaped as --show shows "
             "them, so this screen cannot be fed back to a run; into a file or a pipe, --answers writes them "
             "exactly\n"},
        {.name = "a carriage return", .answers = "0\r\n", .on_terminal = "\"0\\x0d\"\n", .errors = one_escaped},
        // Printable, but shown as it is it would read as an escaped line.
        {.name = "a line that begins with a double quote",
         .answers = "\"\\x1b[2J\"\n\x1b[2J\n",
         .on_terminal = "\"\\\"\\\\x1b[2J\\\"\"\n\"\\x1b[2J\"\n",
         .errors = "qelini: 2 answers hold bytes that are not printable ASCII or begin with a double quote, shown "
                   "quoted and escaped as --show shows them, so this screen cannot be fed back to a run; into a file "
                   "or a pipe, --answers writes them exactly\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testing::MemoryConsole terminal("", true);
        EXPECT_TRUE(print_answers(terminal.console, row.answers));
        terminal.console.flush();
        EXPECT_EQ(terminal.output.text, row.on_terminal);
        EXPECT_EQ(terminal.errors.text, row.errors);

        testing::MemoryConsole file;
        EXPECT_TRUE(print_answers(file.console, row.answers));
        file.console.flush();
        EXPECT_EQ(file.output.text, row.answers) << "into a file, every byte as it is";
        EXPECT_EQ(file.errors.text, "");
    }
}

}  // namespace
}  // namespace qelini
