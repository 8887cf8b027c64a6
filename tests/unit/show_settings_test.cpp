// What qelini --show says, word for word: a custom run with a rejected pass
// and answers that are not what their questions ask for, a file edited by
// hand into another shape, and lines that are no key and value (a key alone,
// a line that starts with a blank).
#include "dialogue/show_settings.hpp"

#include <gtest/gtest.h>

#include <string>

#include "settings/record_meanings.hpp"

namespace qelini {
namespace {

// The four custom keys come twice, so the first four lines are the rejected pass and the next four
// the accepted one. Keys and order are a run's; the odd values test the marks apart from the
// shape.
TEST(ShowSettings, ACustomRunWithARejectedPass) {
    // lagtimeout is in tenths of a second, so -1294967296 is shown as -129496729.6 seconds. It is
    // what ten times 300000000 becomes when it wraps round 32 bits: 3000000000 less 4294967296.
    // Being even, it keeps a run's shape though it is no multiple of ten, while an odd value such
    // as 25 breaks it.
    const ShownSettings shown = show_settings(
        "pingmax 1000ms\npingmin 100\nlaghelp_str -0.00\nlaghelp_rst inf\n"
        "pingmax 1000\npingmin 100\nlaghelp_str 0.25\nlaghelp_rst 0.25\n"
        "lagpeak 1000\nlagtimeout -1294967296\nlagbare 60\nqelsickremove 0\nlagpent 1\nlagsick 5\n"
        "qelmanageobservers yes\nlaginvisible 0\nlagverbose 2\nlagslag 0\nlagsuicide 1\nnoqelhelp 1\n",
        "qel.ini");
    EXPECT_EQ(
        shown.text,
        "qel.ini: 20 lines\n"
        "custom pass 1 of 2, rejected:\n"
        "line 1: pingmax 1000ms: delta pings up to 1000ms are adjusted for; larger ones count as 1000ms; but the "
        "question asks for a number, and the add-on may read 1000ms otherwise than meant\n"
        "line 2: pingmin 100: two players' pings must be 100 apart before one of them gets lag adjustment\n"
        "line 3: laghelp_str -0.00: a high-ping player does at most 1 times his normal damage (the "
        "answer 0.999, less 1, as a run writes it)\n"
        "line 4: laghelp_rst inf: a high-ping player receives at best his regular damage divided by 1e999 (the answer "
        "1e999, less 1)\n"
        "custom pass 2 of 2, accepted: these values are used:\n"
        "line 5: pingmax 1000: delta pings up to 1000 are adjusted for; larger ones count as 1000\n"
        "line 6: pingmin 100: two players' pings must be 100 apart before one of them gets lag adjustment\n"
        "line 7: laghelp_str 0.25: a high-ping player does at most 1.25 times his normal damage (the answer 1.25, less "
        "1)\n"
        "line 8: laghelp_rst 0.25: a high-ping player receives at best his regular damage divided by 1.25 (the answer "
        "1.25, less 1)\n"
        "line 9: lagpeak 1000: a high-ping player gets lag sickness at a ping of 1000\n"
        "line 10: lagtimeout -1294967296: -129496729.6 seconds of packet loss before a high-ping player gets lag "
        "sickness\n"
        "line 11: lagbare 60: 60 seconds before a player can get lag sickness again\n"
        "line 12: qelsickremove 0: frozen players stay in the game, invulnerable\n"
        "line 13: lagpent 1: lag-sick players are invulnerable for 1 second\n"
        "line 14: lagsick 5: lag sickness lasts 5 seconds after invulnerability wears off\n"
        "line 15: qelmanageobservers yes: Qel manages all observers when this is 1; Qel leaves observers alone when it "
        "is 0; but the question asks for 1 or 0, and the add-on may read yes otherwise than meant\n"
        "line 16: laginvisible 0: visible mode: flashing effects and lag sickness alerts\n"
        "line 17: lagverbose 2: 1 turns verbose messages on; this is 2\n"
        "line 18: lagslag 0: frozen players hurt by external forces do not get lag sickness\n"
        "line 19: lagsuicide 1: frozen players who hurt themselves get lag sickness\n"
        "line 20: noqelhelp 1: players may not open Qel's help menu\n"
        "Verdict: complete, and the shape a run writes: qelini --answers gives the answers that make it again; but 2 "
        "values are marked as not what their questions ask for (lines 1, 15).\n");
    // The two marked values leave this true: the shape does not depend on whether an answer suits
    // its question.
    EXPECT_TRUE(shown.run_shape);
}

// A bonus value means 1 plus it, whatever answer writes it: -0.00, written
// for answers just below 1, means 1 time, and a large value may be written
// for an answer that is another number than 1 plus it.
TEST(ShowSettings, ABonusMeansOnePlusItsValue) {
    // The answer is worked out backwards from the value. For -0.00 it is 0.999: less 1 that is
    // -0.001, which two decimals show as -0.00, while the answer 1 gives 0.00. A double cannot
    // hold 9999999999999999, so the answer 10000000000000000 less 1 rounds back to itself,
    // although 1 plus the value is 10000000000000001. 1e999 is beyond a double's range and reads
    // as infinity, hence inf.
    const struct {
        const char* key;
        const char* value;
        const char* meaning;
    } rows[] = {
        {"laghelp_str", "-0.00",
         "a high-ping player does at most 1 times his normal damage (the answer 0.999, less 1, as a run writes it)"},
        {"laghelp_rst", "-0.00",
         "a high-ping player receives at best his regular damage divided by 1 (the answer 0.999, less 1, as a run "
         "writes it)"},
        {"laghelp_str", "0.00", "a high-ping player does at most 1 times his normal damage (the answer 1, less 1)"},
        {"laghelp_str", "-0.01",
         "a high-ping player does at most 0.99 times his normal damage (the answer 0.99, less 1)"},
        {"laghelp_str", "-1.00", "a high-ping player does at most 0 times his normal damage (the answer 0, less 1)"},
        {"laghelp_str", "-1.01",
         "a high-ping player does at most -0.01 times his normal damage (the answer -0.01, less 1)"},
        {"laghelp_rst", "-1.50",
         "a high-ping player receives at best his regular damage divided by -0.5 (the answer -0.5, less 1)"},
        {"laghelp_str", "10000000000000000.00",
         "a high-ping player does at most 10000000000000001 times his normal damage (the answer 10000000000000000, "
         "less 1, as a run writes it)"},
        {"laghelp_str", "inf",
         "a high-ping player does at most 1e999 times his normal damage (the answer 1e999, less 1)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " " + row.value);
        EXPECT_EQ(record_meaning(row.key, row.value, FrozenClients::unknown), row.meaning);
    }
}

// A run here ends its lines in LF alone: the answers of a file of CR LF
// lines make it again with LF line ends, and the verdict says so.
TEST(ShowSettings, TheVerdictSaysWhatLineEndsTheAnswersMakeTheFileWith) {
    const std::string lf =
        "gamemode 1\nlagpeak 1000\nlagtimeout 30\nlagbare 60\nqelsickremove 1\nlagpent 4\nlagsick 1\n"
        "qelmanageobservers 1\nlaginvisible 1\nlagverbose 0\nlagslag 1\nlagsuicide 1\nnoqelhelp 0\n";
    std::string crlf;
    for (const char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const auto verdict = [](const std::string& text) {
        const std::string shown = show_settings(text, "qel.ini").text;
        // The verdict ends the text, so everything from its start on is wanted. Without a verdict
        // rfind gives npos and substr throws, which fails the test.
        return shown.substr(shown.rfind("Verdict: "));
    };
    EXPECT_EQ(
        verdict(lf),
        "Verdict: complete, and the shape a run writes: qelini --answers gives the answers that make it again.\n");
#if !defined(_WIN32)
    // CR LF throughout is still a run's shape, since a run on Windows writes it. The wording
    // depends on the platform that reads the file, so it is expected just where _WIN32 is not
    // defined.
    EXPECT_EQ(verdict(crlf),
              "Verdict: complete, and the shape a run writes on Windows: qelini --answers gives the answers that make "
              "it again, with LF line ends.\n");
#endif
}

TEST(ShowSettings, AFileEditedIntoAnotherShape) {
    const ShownSettings shown =
        show_settings(std::string("gamemode 7\r\nlagpeak\t800\r\nlagtimeout 25\r\nlagbare 60\nfoo bar\r\n\r\n"
                                  "qelsickremove 1\r\nlagpent \x1b[2J\r\nlagsick 1") +
                          std::string(100, 's') + "\r\n",
                      "old settings");
    EXPECT_EQ(
        shown.text,
        "old settings: 9 lines\n"
        "line 1: gamemode 7: names no preset (0 Normal, 1 Expert, 2 Tournament)\n"
        "line 2: \"lagpeak\\x09800\": no space between the key and the value\n"
        "line 3: lagtimeout 25: 2.5 seconds of packet loss before a high-ping player gets lag sickness\n"
        "line 4: lagbare 60: 60 seconds before a player can get lag sickness again\n"
        "line 5: foo bar: a key a run never writes\n"
        "line 6: \"\": an empty line\n"
        "line 7: qelsickremove 1: frozen players are taken out of the game for a while\n"
        "line 8: \"lagpent \\x1b[2J\": frozen players stay out of the action for \"\\x1b[2J\" seconds once they "
        "unfreeze; but the question asks for a number, and the add-on may read \"\\x1b[2J\" otherwise than meant\n"
        "line 9: \"lagsick 1sssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss\"... (109 bytes): "
        "lag sickness lasts \"1sssssssssssssssssssssssssssssssssssssss\"... (101 bytes) seconds after invulnerability "
        "wears off; but the question asks for a number, and the add-on may read "
        "\"1sssssssssssssssssssssssssssssssssssssss\"... (101 bytes) otherwise than meant\n"
        "Verdict: not complete (no qelmanageobservers, laginvisible, lagverbose, lagslag, lagsuicide, noqelhelp); 2 "
        "values are marked as not what their questions ask for (lines 8, 9); not the shape a run writes:\n"
        "  line 1: it names no preset: a run writes 0, 1 or 2\n"
        "  line 2: the key is not followed by one space: a run writes the key, one space and the value\n"
        "  line 3: the value is an odd number, so not a multiple of ten: a run writes ten times a whole number "
        "of seconds here\n"
        "  line 4: the line ends in LF alone, line 1 in CR LF: a run writes one kind\n"
        "  line 5: an unknown key: a run writes no such key\n"
        "  line 6: an empty line: a run writes none\n"
        "  line 10: the file ends here, where the dialogue writes qelmanageobservers next\n");
    EXPECT_FALSE(shown.run_shape);
}

// A line is shown as it is while it is 80 bytes at most and a terminal shows
// it as it is; a value in a sentence likewise at 40 bytes. Otherwise it is
// quoted, and cut when it is longer.
TEST(ShowSettings, WhatIsShownAsItIsAndWhatIsQuotedOrCut) {
    struct Row {
        std::string line;
        std::string shown;  // the line of --show about it
    };
    const std::string unknown = ": a key a run never writes";
    // "foo x" and these 75 make 80 bytes, the longest line shown as it is. One more x makes 81,
    // and the cut keeps the first 80, hence the substr(1) in that row.
    const std::string x75(75, 'x');
    // With 41 digits the sentence cuts the value, but the line itself, 49 bytes, is still shown as
    // it is. The value gets no mark, since its length does not stop it from being a number.
    const std::string nines40(40, '9');
    // Also 40 bytes, 20 and 1 and 19, so nothing is cut. The blank puts the value in quotes,
    // though a blank between key and value does not quote the line.
    const std::string blank40 = std::string(20, '9') + " " + std::string(19, '9');
    const std::string again = " seconds before a player can get lag sickness again";
    const std::string not_a_number = "; but the question asks for a number, and the add-on may read ";
    // The tilde, 0x7e, is shown as itself and the next byte, 0x7f, is escaped; the rows with these
    // two hold that border for lines and for values.
    const Row rows[] = {
        {"foo x" + x75, "foo x" + x75 + unknown},
        {"foo xx" + x75, "\"foo xx" + x75.substr(1) + "\"... (81 bytes)" + unknown},
        {"foo " + x75 + "\x7f", "\"foo " + x75 + "\\x7f\"" + unknown},
        {"foo ~", "foo ~" + unknown},
        {"lagbare " + nines40, "lagbare " + nines40 + ": " + nines40 + again},
        {"lagbare 9" + nines40, "lagbare 9" + nines40 + ": \"" + nines40 + "\"... (41 bytes)" + again},
        {"lagbare " + blank40, "lagbare " + blank40 + ": \"" + blank40 + "\"" + again + not_a_number + "\"" + blank40 +
                                   "\" otherwise than meant"},
        {"lagbare 6 0", "lagbare 6 0: \"6 0\"" + again + not_a_number + "\"6 0\" otherwise than meant"},
        {"lagbare 6\x7f", "\"lagbare 6\\x7f\": \"6\\x7f\"" + again + not_a_number + "\"6\\x7f\" otherwise than meant"},
        {"lagbare ~", "lagbare ~: ~" + again + not_a_number + "~ otherwise than meant"},
        // Tenths are shown as seconds only as a run writes them.
        {"lagtimeout 25", "lagtimeout 25: 2.5 seconds of packet loss before a high-ping player gets lag sickness"},
        {"lagtimeout +25",
         "lagtimeout +25: +25 tenths of a second of packet loss before a high-ping player gets lag sickness"},
        {"lagtimeout 025",
         "lagtimeout 025: 025 tenths of a second of packet loss before a high-ping player gets lag sickness"},
    };
    for (const Row& row : rows) {
        const std::string text = show_settings(row.line + "\n", "f").text;
        const std::string first = "f: 1 line\nline 1: ";
        // rfind with position 0 looks at the very start alone, so this tests for a prefix. ASSERT
        // stops here because the next statement counts from the end of that prefix.
        ASSERT_EQ(text.rfind(first, 0), 0U) << text;
        EXPECT_EQ(text.substr(first.size(), text.find('\n', first.size()) - first.size()), row.shown);
    }
}

// The verdict lists 50 lines that break the shape at most, then how many more.
TEST(ShowSettings, TheVerdictListsFiftyBreaksAtMost) {
    const std::string unknown = "foo bar\n";
    std::string lines;
    // Unknown keys do not move the place in the dialogue, so each line is one break, and the end
    // of the file, still waiting for gamemode or pingmax, is one more.
    for (int i = 0; i < 49; ++i) {
        lines += unknown;
    }
    // 49 unknown keys and the end of the file: 50 breaks, all listed.
    const std::string fifty = show_settings(lines, "f").text;
    EXPECT_NE(fifty.find("  line 49: an unknown key: a run writes no such key\n"
                         "  line 50: the file ends here, where the dialogue writes gamemode or pingmax next\n"),
              std::string::npos);
    // Exactly 50 breaks must not bring a closing count of further ones.
    EXPECT_EQ(fifty.find(" more lines"), std::string::npos);
    // One more: the 51st break is counted, not listed.
    const std::string fifty_one = show_settings(lines + unknown, "f").text;
    const std::string end = "  line 50: an unknown key: a run writes no such key\n  and 1 more lines\n";
    // Sizes are unsigned, so a text shorter than end would make the subtraction below wrap round.
    ASSERT_GE(fifty_one.size(), end.size());
    EXPECT_EQ(fifty_one.substr(fifty_one.size() - end.size()), end);
}

TEST(ShowSettings, LinesWithoutAKeyAndAValue) {
    // The tab before lagbare 60 keeps that line from counting as lagbare, so the verdict still
    // says lagbare has no value. qelsickremove has none either, so the meaning of lagpent cannot
    // choose between its two cases and names both.
    const ShownSettings shown = show_settings("lagbare\n x\n\tlagbare 60\nqelsickremove\nlagpent 1\n", "qel.ini");
    EXPECT_EQ(shown.text,
              "qel.ini: 5 lines\n"
              "line 1: lagbare: a key or word without a value\n"
              "line 2: \" x\": a key a run never writes\n"
              "line 3: \"\\x09lagbare 60\": no space between the key and the value\n"
              "line 4: qelsickremove: a key or word without a value\n"
              "line 5: lagpent 1: 1 second out of the action or of invulnerability, as qelsickremove says (there is "
              "none)\n"
              "Verdict: not complete (no lagpeak, lagtimeout, lagsick, qelmanageobservers, laginvisible, lagverbose, "
              "lagslag, lagsuicide, noqelhelp; lagbare has no value; qelsickremove has no value); not the shape a "
              "run writes:\n"
              "  line 1: lagbare is out of the dialogue's order: it writes gamemode or pingmax here\n"
              "  line 2: an unknown key: a run writes no such key\n"
              "  line 3: an unknown key: a run writes no such key\n"
              "  line 4: no value: a run writes the key, one space and the value\n"
              "  line 6: the file ends here, where the dialogue writes lagsick next\n");
    EXPECT_FALSE(shown.run_shape);
}

}  // namespace
}  // namespace qelini

namespace qelini {
namespace {

// The verdict's reason for a key the completeness rule misses is true of the
// line that holds it: the key alone, blanks for a value, another blank after
// the key, a last line cut before its end.
TEST(ShowSettings, TheVerdictSaysWhyALineOfAMissingKeyDoesNotCount) {
    // Complete but for noqelhelp, so the reason in the verdict's brackets is about that key alone.
    const std::string before =
        "gamemode 1\nlagpeak 1000\nlagtimeout 30\nlagbare 60\nqelsickremove 1\nlagpent 4\nlagsick 1\n"
        "qelmanageobservers 1\nlaginvisible 1\nlagverbose 0\nlagslag 1\nlagsuicide 1\n";
    // A reason of nullptr stands for a complete file. The lack of a value is named before the lack
    // of a line end: noqelhelp with neither has no value, while noqelhelp 0 lacks just the line
    // end. noqelhelpx is another key, so noqelhelp is then simply absent.
    const struct {
        const char* last;
        const char* reason;
    } rows[] = {
        {"noqelhelp ", "noqelhelp has no value"},
        {"noqelhelp", "noqelhelp has no value"},
        {"noqelhelp\n", "noqelhelp has no value"},
        {"noqelhelp \t \n", "noqelhelp has no value"},
        {"noqelhelp 0", "noqelhelp's line has no line end"},
        {"noqelhelp\v0\n", "no space or tab after noqelhelp"},
        {"noqelhelp 0\nnoqelhelp\n", nullptr},  // one whole line is enough
        {"noqelhelpx 0\n", "no noqelhelp"},
        {"", "no noqelhelp"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.last);
        const std::string text = show_settings(before + row.last, "qel.ini").text;
        const std::size_t verdict = text.find("Verdict: ");
        ASSERT_NE(verdict, std::string::npos);
        // Cuts the verdict before the first semicolon, comma or line end. This keeps the brackets
        // whole because one key is at fault; a second would bring a comma into them.
        const std::string said = text.substr(verdict, text.find_first_of(";,\n", verdict) - verdict);
        EXPECT_EQ(said, row.reason == nullptr ? std::string("Verdict: complete")
                                              : "Verdict: not complete (" + std::string(row.reason) + ")");
    }
}

// Every value marked in the lines is counted in the verdict, whatever else
// the verdict says, and its status stays the shape's.
TEST(ShowSettings, TheVerdictCountsTheMarkedValues) {
    const std::string expert =
        "gamemode 1\nlagpeak 1000\nlagtimeout 30\nlagbare 60\nqelsickremove 1\nlagpent 4\nlagsick 1\n"
        "qelmanageobservers 1\nlaginvisible 1\nlagverbose 0\nlagslag 1\nlagsuicide 1\nnoqelhelp 0\n";
    const ShownSettings clean = show_settings(expert, "qel.ini");
    EXPECT_EQ(clean.text.find("marked"), std::string::npos);
    EXPECT_TRUE(clean.run_shape);

    std::string three = expert;
    // The lengths 12, 9 and 11 are those of the texts searched for; a greater one would eat the
    // line end and join two records. The new value has the letter O for its zeros, so it is no
    // number.
    three.replace(three.find("lagpeak 1000"), 12, "lagpeak 1OOO");
    three.replace(three.find("lagslag 1"), 9, "lagslag y");
    three.replace(three.find("noqelhelp 0"), 11, "noqelhelp no");
    const ShownSettings marked = show_settings(three, "qel.ini");
    EXPECT_NE(marked.text.find("but 3 values are marked as not what their questions ask for (lines 2, 11, 13).\n"),
              std::string::npos);
    EXPECT_TRUE(marked.run_shape) << "the status stays the shape's";

    std::string many;
    for (int i = 0; i < 25; ++i) {
        many += "lagslag y\n";
    }
    const std::string counted = show_settings(many, "f").text;
    // The verdict names 20 lines at most and counts the other 5. The marks follow a semicolon
    // without "but" here, since this file is neither complete nor in a run's shape.
    EXPECT_NE(counted.find("; 25 values are marked as not what their questions ask for (lines 1, 2, 3, 4, 5, 6, 7, 8, "
                           "9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 and 5 more); not the shape"),
              std::string::npos);
    // Twenty are all named.
    const std::string twenty = show_settings(many.substr(0, many.size() / 25 * 20), "f").text;
    // Each record is 10 bytes, so 250 / 25 * 20 keeps the first 200, twenty whole lines. Exactly
    // at the limit, no count of further lines may follow.
    EXPECT_NE(twenty.find("; 20 values are marked as not what their questions ask for (lines 1, 2, 3, 4, 5, 6, 7, 8, "
                          "9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20); not the shape"),
              std::string::npos)
        << twenty;
}

}  // namespace
}  // namespace qelini
