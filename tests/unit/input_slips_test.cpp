// The slips in feeding the answers that an admin makes, each said in one
// plain sentence besides the notes that quote their bytes: an editor's
// byte-order mark, answers saved as UTF-16, a settings file fed as answers.
// The records and every other note stay as they were.
#include <gtest/gtest.h>

#include <string>

#include "dialogue/exit_status.hpp"
#include "dialogue_model.hpp"
#include "memory_dialogue.hpp"
#include "stop_messages.hpp"

namespace qelini {
namespace {

// Thirteen answers, the menu's 1 first; the rows below encode, prefix or feed it unchanged.
const std::string expert = "1 1000 3 60 1 4 1 1 1 0 1 1 0\n";
// The sentences are held whole, line end included, because the test searches standard error for
// them as they stand.
const std::string byte_order_mark =
    "qelini: the answers begin with a UTF-8 byte-order mark, which some editors put at the start of a file; save them "
    "without it (as plain text, or UTF-8 without BOM)\n";
const std::string settings_file =
    "qelini: the first answer, \"gamemode\", is a key a run writes, so this looks like a settings file rather than "
    "answers: qelini --answers FILE prints the answers that write it\n";
// Fed as if it were answers: the menu takes the g of "gamemode" and leaves "amemode" to the next
// question, while the whole first word is what gives the file away.
const std::string expert_settings =
    "gamemode 1\nlagpeak 1000\nlagtimeout 30\nlagbare 60\nqelsickremove 1\nlagpent 4\nlagsick 1\n"
    "qelmanageobservers 1\nlaginvisible 1\nlagverbose 0\nlagslag 1\nlagsuicide 1\nnoqelhelp 0\n";

// `text` in UTF-16, little-endian or big-endian, of its ASCII bytes.
std::string utf16(const std::string& text, bool little_endian) {
    // Each ASCII byte is paired with a zero byte: "1" becomes 31 00 in little-endian order and 00
    // 31 in big-endian. No byte-order mark is added; rows that want one put it in front. The '\0'
    // must be a character, since a "\0" literal would append nothing.
    std::string wide;
    for (const char c : text) {
        wide += little_endian ? std::string(1, c) + '\0' : std::string(1, '\0') + c;
    }
    return wide;
}

// The menu's note on a first word, as it is said today.
std::string menu_note(const std::string& word, const std::string& shown_character, const std::string& rest) {
    // The word and rest are passed as they are shown, with escapes such as \xef already spelled
    // out. The note names pingmax, so it fits first characters that start a custom pass; rows
    // whose first character is 1 go on to lagpeak and write their note in full.
    return "qelini: the answer to the game-mode menu, \"" + word + "\", is read as " + shown_character +
           "; the rest, \"" + rest + "\", answers the next question (pingmax)\n";
}

// The typed text is held as std::string because several rows contain NUL bytes, which a plain C
// string could not carry past the first.
struct Row {
    const char* name;
    std::string typed;
    // Standard error from its start, as far as the row says: the slip in its
    // place among the notes it comes with.
    std::string errors_begin;
    // Whether any of the three sentences may appear anywhere in standard error. It is needed
    // beside errors_begin, which tests only the start: an empty errors_begin matches every text,
    // so in the rows for clean answers this flag does the work.
    bool slip_said;
};

TEST(InputSlips, EachSlipIsSaidOnceInWordsBesidesItsNotes) {
    const std::string utf16_line = testing::looks_like_utf16;
    // With a mark, the first NUL is byte 4 in little-endian order (ff fe 31 00) and byte 3 in
    // big-endian (fe ff 00 31). Both bring the UTF-16 sentence, but a NUL at byte 5 does not, and
    // neither do zeros with no other byte among them. A byte-order mark counts only at the very
    // first byte, and a settings key only as the whole first word. When both slips occur, the mark
    // is told first.
    const Row rows[] = {
        {.name = "a UTF-8 byte-order mark",
         .typed = "\xef\xbb\xbf" + expert,
         .errors_begin = menu_note("\\xef\\xbb\\xbf1", "\\xef", "\\xbb\\xbf1") + byte_order_mark,
         .slip_said = true},
        {.name = "UTF-16 with its byte-order mark, little-endian",
         .typed = "\xff\xfe" + utf16(expert, true),
         .errors_begin = menu_note("\\xff\\xfe1\\x00", "\\xff", "\\xfe1\\x00") + utf16_line + testing::nul_at(4),
         .slip_said = true},
        {.name = "UTF-16 with its byte-order mark, big-endian",
         .typed = "\xfe\xff" + utf16(expert, false),
         .errors_begin =
             menu_note("\\xfe\\xff\\x001\\x00", "\\xfe", "\\xff\\x001\\x00") + utf16_line + testing::nul_at(3),
         .slip_said = true},
        // Characters beyond ASCII have no NUL byte: the mark alone tells.
        {.name = "UTF-16 with its byte-order mark, of characters beyond ASCII",
         .typed = "\xff\xfe\x31\x04\x32\x04",
         .errors_begin = menu_note("\\xff\\xfe1\\x042\\x04", "\\xff", "\\xfe1\\x042\\x04") + utf16_line,
         .slip_said = true},
        {.name = "UTF-16 without a byte-order mark, big-endian",
         .typed = utf16(expert, false),
         .errors_begin = utf16_line + testing::nul_at(1),
         .slip_said = true},
        {.name = "UTF-16 without a byte-order mark, little-endian",
         .typed = utf16(expert, true),
         .errors_begin = "qelini: the answer to the game-mode menu, \"1\\x00\", is read as 1; the rest, \"\\x00\", "
                         "answers the next question (lagpeak)\n" +
                         utf16_line + testing::nul_at(2),
         .slip_said = true},
        {.name = "one character of UTF-16, little-endian",
         .typed = std::string{'1', '\0'},
         .errors_begin = "qelini: the answer to the game-mode menu, \"1\\x00\", is read as 1; the rest, \"\\x00\", "
                         "answers the next question (lagpeak)\n" +
                         utf16_line + testing::nul_at(2),
         .slip_said = true},
        {.name = "a settings file",
         .typed = expert_settings,
         .errors_begin = menu_note("gamemode", "g", "amemode") + settings_file,
         .slip_said = true},
        {.name = "a settings file after blank lines",
         .typed = "\n\n" + expert_settings,
         .errors_begin = menu_note("gamemode", "g", "amemode") + settings_file,
         .slip_said = true},
        {.name = "a settings file with a byte-order mark",
         .typed = "\xef\xbb\xbf" + expert_settings,
         .errors_begin =
             menu_note("\\xef\\xbb\\xbfgamemode", "\\xef", "\\xbb\\xbfgamemode") + byte_order_mark + settings_file,
         .slip_said = true},
        // What is no slip: no sentence.
        {.name = "zeros alone", .typed = std::string(8, '\0'), .errors_begin = testing::nul_at(1), .slip_said = false},
        {.name = "a NUL byte at byte 5",
         .typed = "1 10" + std::string(1, '\0'),
         .errors_begin = testing::nul_at(5),
         .slip_said = false},
        {.name = "a byte-order mark after a blank",
         .typed = " \xef\xbb\xbf" + expert,
         .errors_begin = "qelini: the answer to the game-mode menu, \"\\xef\\xbb\\xbf1\", is read as \\xef; the rest, "
                         "\"\\xbb\\xbf1\", answers the next question (pingmax)\n",
         .slip_said = false},
        {.name = "a key after the first word", .typed = "x gamemode", .errors_begin = "", .slip_said = false},
        {.name = "a word that begins with a key",
         .typed = "gamemodes",
         .errors_begin = menu_note("gamemodes", "g", "amemodes"),
         .slip_said = false},
        {.name = "clean answers", .typed = expert, .errors_begin = "", .slip_said = false},
    };
    for (const Row& row : rows) {
        // Blocks of one byte split a byte-order mark over three reads, so a slip has to be
        // recognised across reads and not just within one block.
        for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
            SCOPED_TRACE(std::string(row.name) + ", blocks of " + std::to_string(block));
            testing::MemorySource input(row.typed, block);
            testing::MemorySink output;
            const testing::RunResult run = testing::run_on(input, output);
            // Starting at 0, substr cannot throw on a shorter text; it gives what there is, and
            // the comparison fails.
            EXPECT_EQ(run.errors.substr(0, row.errors_begin.size()), row.errors_begin);
            for (const std::string& sentence : {byte_order_mark, settings_file, testing::looks_like_utf16}) {
                // The second search starts one past the first hit, so it finds a repeat and not
                // the same sentence again. A sentence that is absent passes here; whether one was
                // due is settled below.
                const std::size_t first = run.errors.find(sentence);
                EXPECT_TRUE(first == std::string::npos || run.errors.find(sentence, first + 1) == std::string::npos)
                    << "said once at most";
            }
            const bool said = run.errors.find(byte_order_mark) != std::string::npos ||
                              run.errors.find(settings_file) != std::string::npos ||
                              run.errors.find(testing::looks_like_utf16) != std::string::npos;
            EXPECT_EQ(said, row.slip_said);
            // The literals above cover the start of standard error; the model covers the rest of
            // it, with the status and records, at each block size.
            const model::Prediction predicted = model::predict(row.typed);
            EXPECT_EQ(run.status, predicted.status) << "the model disagrees";
            EXPECT_EQ(run.records, model::file_text(predicted.records)) << "the model disagrees";
            EXPECT_EQ(run.errors, model::error_text(predicted)) << "the model disagrees";
        }
    }
}

}  // namespace
}  // namespace qelini
