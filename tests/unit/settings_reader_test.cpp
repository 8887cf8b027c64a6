/*
 * Checks when is_complete takes a text for finished settings and when for what a broken-off run
 * leaves. A table of texts, many made by cutting or replacing the end of one sample run, goes
 * through a single loop. A needed key counts once a line starts with exactly that key, then a
 * space or tab, a value with a byte that is not blank, and a line end. The order of the keys,
 * other lines and the lack of a preset line do not matter.
 */
#include "settings/settings_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "sample_answers.hpp"

namespace qelini {
namespace {

// Its last record is noqelhelp 0 and a line end, 12 bytes. Cutting 12 takes the whole record away,
// cutting 2 leaves the key and its space, and cutting 1 takes just the line end, so a change to
// that record in the samples shifts these cuts.
const std::string& later = testing::later_records;

// The rows fill these fields by position, so their order matters.
struct CompletenessCase {
    const char* name;
    std::string text;
    bool complete;
};

TEST(SettingsReader, TellsCompleteSettingsFromWhatABrokenOffRunLeaves) {
    // The rule about the line end holds for the needed keys: extra 5 at the end may lack one,
    // while noqelhelp 1 without one counts as cut, unless a whole noqelhelp line came before.
    const CompletenessCase cases[] = {
        {"a preset run", "gamemode 1\n" + later, true},
        {"no preset line is needed", later, true},
        {"crlf line ends",
         "gamemode 1\r\nlagpeak 1\r\nlagtimeout 30\r\nlagbare 6\r\nqelsickremove 1\r\nlagpent 4\r\n"
         "lagsick 1\r\nqelmanageobservers 1\r\nlaginvisible 1\r\nlagverbose 0\r\nlagslag 1\r\n"
         "lagsuicide 1\r\nnoqelhelp 0\r\n",
         true},
        {"any order, other lines, a tab, no last line end",
         "# mine\nnoqelhelp\t0\n" + later.substr(0, later.size() - 12) + "extra 5", true},
        {"empty", "", false},
        {"broken off after two answers", "gamemode 1\nlagpeak 800\n", false},
        {"last key missing", "gamemode 1\n" + later.substr(0, later.size() - 12), false},
        {"key without a value separator", later.substr(0, later.size() - 12) + "noqelhelp\n", false},
        {"key in another case", later.substr(0, later.size() - 12) + "NoQelHelp 0\n", false},
        {"key not at the start of a line", later.substr(0, later.size() - 12) + " noqelhelp 0\n", false},
        {"a longer key is not the key", later.substr(0, later.size() - 12) + "noqelhelpx 0\n", false},
        // A whole record: a value of a byte that is not a blank, and a line end.
        {"a tab and nothing after it", later.substr(0, later.size() - 12) + "noqelhelp\t\n", false},
        {"a space before CR LF", later.substr(0, later.size() - 12) + "noqelhelp \r\n", false},
        {"a value of blanks alone", later.substr(0, later.size() - 12) + "noqelhelp \t \v\n", false},
        {"blanks before the value", later.substr(0, later.size() - 12) + "noqelhelp \t 0\n", true},
        {"a value of one byte", later.substr(0, later.size() - 12) + "noqelhelp x\n", true},
        {"a run cut after the last key's space", later.substr(0, later.size() - 2), false},
        {"a run cut inside the last value", later.substr(0, later.size() - 12) + "noqelhelp 1", false},
        {"a run cut after the last value", later.substr(0, later.size() - 1), false},
        {"a run cut between CR and LF", later.substr(0, later.size() - 12) + "noqelhelp 0\r", false},
        {"a cut line after a whole one", later + "noqelhelp 1", true},
        {"CR LF right after the key", later.substr(0, later.size() - 12) + "noqelhelp\r\n", false},
        {"a CR and a space after the key", later.substr(0, later.size() - 12) + "noqelhelp\r 0\n", false},
        {"a vertical tab after the key", later.substr(0, later.size() - 12) + "noqelhelp\v0\n", false},
        {"a form feed after the key", later.substr(0, later.size() - 12) + "noqelhelp\f0\n", false},
        {"a CR after the key, at the end", later.substr(0, later.size() - 12) + "noqelhelp\r", false},
    };
    for (const CompletenessCase& c : cases) {
        EXPECT_EQ(is_complete(c.text), c.complete) << c.name;
    }
}

}  // namespace
}  // namespace qelini
