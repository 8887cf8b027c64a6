// qelini --diff: which records two settings files differ in, how each
// difference is shown, and in which order, for files of a run's shape and for
// any others.
#include "dialogue/settings_diff.hpp"

#include <gtest/gtest.h>

#include <string>

#include "line_ends.hpp"
#include "same_text.hpp"
#include "sample_answers.hpp"

namespace qelini {
namespace {

using testing::accepted_records;
using testing::later_records;
using testing::with_crlf;

// Works on a copy of text, so the sample passed in stays as it was and calls can be nested to
// change several records. Just the first occurrence of from is changed.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // When from does not occur, find gives npos and replace throws std::out_of_range, so a row
    // whose pattern no longer fits the sample records fails at once instead of comparing two
    // unchanged texts.
    return text.replace(text.find(from), from.size(), to);
}

// The rows name their fields with designated initializers, which have to follow the order of
// declaration, so moving a field here means moving it in the rows too.
struct DiffRow {
    const char* name;
    std::string old_text;
    std::string new_text;
    std::string shown;  // the whole output
    // Rows that expect a difference leave this out. It is not the same as an empty shown: two
    // files without a run's shape may agree and still print the line about file order.
    bool same = false;
};

// Each row gives diff_settings two texts. When both have a run's shape, records are paired by
// their part in the run: the preset, rejected passes by number, the accepted pass, then the later
// keys. Otherwise they are paired by key and occurrence, and a first line says which file lacks
// the shape. In the rows a changed or added record is explained, and a removed one is shown with
// its value alone.
TEST(SettingsDiff, ShowsEachDifferenceInARunsOrderOrInFileOrder) {
    // A run that chose a preset: one gamemode record, then the later ones from lagpeak to
    // noqelhelp.
    const std::string preset = "gamemode 1\n" + later_records;
    // A run with own values has the records pingmax, pingmin, laghelp_str and laghelp_rst where a
    // preset run has gamemode.
    const std::string custom = accepted_records + later_records;
    // Put in front of custom, this pass is a rejected one, since the last pass before the later
    // records is the accepted one. It differs from that in pingmax alone, so the output tells
    // whether the right passes were paired.
    const std::string other_pass = replaced(accepted_records, "pingmax 1000", "pingmax 900");
    // The rows put the new value after this, 1200 or 800, because the meaning is told of the new
    // file's value.
    const std::string lagpeak_meaning = ": a high-ping player gets lag sickness at a ping of ";
    const std::string file_order = "compared key by key in file order: ";
    // In file order the Nth record of a key is paired with the Nth: with a 1, a 2 in the old file
    // and a 1, a 5, a 6 in the new, the first pair is equal, the second gives a 2 -> 5 and the
    // third is +a 6. An odd lagtimeout such as 35 breaks the shape although each key is in its
    // place, so that row gets file order too. A rejected pass added in front shows as four + lines
    // and does not shift the accepted pass out of its pair.
    const DiffRow rows[] = {
        {.name = "the same file", .old_text = custom, .new_text = custom, .shown = "", .same = true},
        {.name = "only the line ends differ",
         .old_text = preset,
         .new_text = with_crlf(preset),
         .shown = "",
         .same = true},
        {.name = "a later value",
         .old_text = preset,
         .new_text = replaced(preset, "lagpeak 1000", "lagpeak 1200"),
         .shown = "lagpeak 1000 -> 1200" + lagpeak_meaning + "1200\n"},
        {.name = "another preset, and two later values in a run's order",
         .old_text = preset,
         .new_text = replaced(replaced(replaced(preset, "noqelhelp 0", "noqelhelp 1"), "lagbare 60", "lagbare 6"),
                              "gamemode 1", "gamemode 2"),
         .shown = "gamemode 1 -> 2: the preset Tournament Mode; what it sets is the add-on's\n"
                  "lagbare 60 -> 6: 6 seconds before a player can get lag sickness again\n"
                  "noqelhelp 0 -> 1: players may not open Qel's help menu\n"},
        {.name = "the meaning is the new file's: lagpent by its qelsickremove",
         .old_text = preset,
         .new_text = replaced(replaced(preset, "qelsickremove 1", "qelsickremove 0"), "lagpent 4", "lagpent 5"),
         .shown = "qelsickremove 1 -> 0: frozen players stay in the game, invulnerable\n"
                  "lagpent 4 -> 5: lag-sick players are invulnerable for 5 seconds\n"},
        {.name = "a preset becomes own values",
         .old_text = preset,
         .new_text = custom,
         .shown = "-gamemode 1\n"
                  "+accepted pass: pingmax 1000: delta pings up to 1000 are adjusted for; larger ones count as 1000\n"
                  "+accepted pass: pingmin 100: two players' pings must be 100 apart before one of them gets lag "
                  "adjustment\n"
                  "+accepted pass: laghelp_str 0.25: a high-ping player does at most 1.25 times his normal damage (the "
                  "answer 1.25, less 1)\n"
                  "+accepted pass: laghelp_rst 0.25: a high-ping player receives at best his regular damage divided "
                  "by 1.25 (the answer 1.25, less 1)\n"},
        {.name = "own values become a preset",
         .old_text = other_pass + custom,
         .new_text = preset,
         .shown = "+gamemode 1: the preset Expert Mode; what it sets is the add-on's\n"
                  "-rejected pass 1: pingmax 900\n-rejected pass 1: pingmin 100\n"
                  "-rejected pass 1: laghelp_str 0.25\n-rejected pass 1: laghelp_rst 0.25\n"
                  "-accepted pass: pingmax 1000\n-accepted pass: pingmin 100\n"
                  "-accepted pass: laghelp_str 0.25\n-accepted pass: laghelp_rst 0.25\n"},
        {.name = "the accepted passes with each other, a rejected pass added",
         .old_text = custom,
         .new_text = accepted_records + replaced(custom, "laghelp_rst 0.25", "laghelp_rst 0.82"),
         .shown = "+rejected pass 1: pingmax 1000: delta pings up to 1000 are adjusted for; larger ones count as 1000\n"
                  "+rejected pass 1: pingmin 100: two players' pings must be 100 apart before one of them gets lag "
                  "adjustment\n"
                  "+rejected pass 1: laghelp_str 0.25: a high-ping player does at most 1.25 times his normal damage "
                  "(the answer 1.25, less 1)\n"
                  "+rejected pass 1: laghelp_rst 0.25: a high-ping player receives at best his regular damage divided "
                  "by 1.25 (the answer 1.25, less 1)\n"
                  "accepted pass: laghelp_rst 0.25 -> 0.82: a high-ping player receives at best his regular damage "
                  "divided by 1.82 (the answer 1.82, less 1)\n"},
        {.name = "rejected passes by number",
         .old_text = other_pass + other_pass + custom,
         .new_text = accepted_records + other_pass + custom,
         .shown = "rejected pass 1: pingmax 900 -> 1000: delta pings up to 1000 are adjusted for; larger ones count "
                  "as 1000\n"},
        {.name = "a value as --show shows it",
         .old_text = replaced(preset, "lagslag 1", "lagslag yes\xff"),
         .new_text = replaced(preset, "lagslag 1", "lagslag \"y\""),
         .shown = "lagslag \"yes\\xff\" -> \"\\\"y\\\"\": frozen players hurt by external forces get lag sickness "
                  "when this is 1; frozen players hurt by external forces do not get lag sickness when it is 0; but "
                  "the question asks for 1 or 0, and the add-on may read \"\\\"y\\\"\" otherwise than meant\n"},
        {.name = "a broken-off run: in file order, and said so first",
         .old_text = preset,
         .new_text = "gamemode 1\nlagpeak 800\n",
         .shown = file_order + "new is not complete (qelini --show says why)\nlagpeak 1000 -> 800" + lagpeak_meaning +
                  "800\n-lagtimeout 30\n-lagbare 60\n-qelsickremove 1\n-lagpent 4\n-lagsick 1\n"
                  "-qelmanageobservers 1\n-laginvisible 1\n-lagverbose 0\n-lagslag 1\n-lagsuicide 1\n"
                  "-noqelhelp 0\n"},
        {.name = "in file order, the same: only the first line",
         .old_text = "x 1\n",
         .new_text = with_crlf("x 1\n"),
         .shown = file_order + "old is not complete; new is not complete (qelini --show says why)\n",
         .same = true},
        {.name = "in file order: the keys as the new file has them, then the old one's; the Nth with the Nth",
         .old_text = "b 1\na 1\na 2\nc 3\n",
         .new_text = "a 1\na 5\na 6\nb 1\n",
         .shown = file_order + "old is not complete; new is not complete (qelini --show says why)\n"
                               "a 2 -> 5: a key a run never writes\n+a 6: a key a run never writes\n-c 3\n"},
        {.name = "in file order: the blank after the key, and no value, are told apart",
         .old_text = preset + "k\nk \nk 1\n\n",
         .new_text = preset + "k \nk\nk\t1\n",
         .shown = file_order +
                  "old is not the shape a run writes; new is not the shape a run writes (qelini --show says why)\n"
                  "k (no value) -> \"\": a key a run never writes\n"
                  "k \"\" -> (no value): a key or word without a value\n"
                  "k 1 -> \"\\x091\": no space between the key and the value\n"
                  "-\"\" (no value)\n"},
        {.name = "in file order, a shape broken by an odd timeout",
         .old_text = preset,
         .new_text = replaced(preset, "lagtimeout 30", "lagtimeout 35"),
         .shown = file_order +
                  "new is not the shape a run writes (qelini --show says why)\n"
                  "lagtimeout 30 -> 35: 3.5 seconds of packet loss before a high-ping player gets lag sickness\n"},
    };
    // EXPECT rather than ASSERT lets the other rows run after a failure, and the row's name tells
    // which one it was.
    for (const DiffRow& row : rows) {
        // The last two arguments are the names the first line uses for the files, as in "new is
        // not complete".
        const SettingsDiff diff = diff_settings(row.old_text, row.new_text, "old", "new");
        EXPECT_TRUE(testing::same_text(row.shown, diff.text)) << row.name;
        // Checked apart from the text, since the row with x 1 in both files has output and still
        // counts as the same.
        EXPECT_EQ(diff.same, row.same) << row.name;
    }
}

}  // namespace
}  // namespace qelini
