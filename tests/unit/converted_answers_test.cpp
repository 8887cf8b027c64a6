// The converted answers through the whole dialogue: what each word is
// written as, and the note that says so when it is not the number typed.
// Every expectation is a literal, and the independent model must agree.
#include <gtest/gtest.h>

#include <string>

#include "dialogue_model.hpp"
#include "memory_dialogue.hpp"
#include "record_value.hpp"
#include "sample_answers.hpp"

namespace qelini {
namespace {

using testing::accepted_pass;
using testing::later_answers;
using testing::with_answer;

// Where the word is typed: the answers around it are plain.
enum class Key { laghelp_str, laghelp_rst, lagtimeout, qelsickremove, lagverbose };

const char* key_name(Key key) {
    switch (key) {
        case Key::laghelp_str: return "laghelp_str";
        case Key::laghelp_rst: return "laghelp_rst";
        case Key::lagtimeout: return "lagtimeout";
        case Key::qelsickremove: return "qelsickremove";
        case Key::lagverbose: return "lagverbose";
    }
    return "";
}

std::string answers_with(Key key, const std::string& word) {
    switch (key) {
        case Key::laghelp_str: return with_answer("x" + accepted_pass + later_answers, 3, word);
        case Key::laghelp_rst: return with_answer("x" + accepted_pass + later_answers, 4, word);
        case Key::lagtimeout: return with_answer("1" + later_answers, 2, word);
        case Key::qelsickremove: return with_answer("1" + later_answers, 4, word);
        case Key::lagverbose: return with_answer("1" + later_answers, 9, word);
    }
    return "";
}

struct Row {
    Key key;
    const char* word;
    const char* written;
    const char* note;  // the line on standard error; empty: none
};

TEST(ConvertedAnswers, WrittenValueAndNote) {
    // The largest double, less 1, in 17 significant digits and two decimals.
    const std::string dbl_max_written = "17976931348623157" + std::string(292, '0') + ".00";
    const std::string dbl_max_note =
        "qelini: the answer to laghelp_str, \"1.7976931348623158e308\", is read as 1.7976931348623157e+308; " +
        dbl_max_written + " is written\n";
    const Row rows[] = {
        // The bonus: the answer minus 1, two decimals.
        {Key::laghelp_str, "1.25", "0.25", ""},
        {Key::laghelp_str, "1.999", "1.00", ""},
        {Key::laghelp_str, "1.125", "0.13", ""},
        {Key::laghelp_str, "0.875", "-0.13", ""},
        {Key::laghelp_str, "0.996", "-0.00", ""},
        {Key::laghelp_str, "1.005", "0.00", ""},  // 0.0049999999999998934
        {Key::laghelp_str, "1.995", "1.00", ""},  // 0.99500000000000011
        {Key::laghelp_str, "2.995", "2.00", ""},
        {Key::laghelp_str, "100.995", "100.00", ""},
        {Key::laghelp_str, "1.5d1", "14.00", ""},
        {Key::laghelp_str, "1000001", "1000000.00", ""},
        {Key::laghelp_str, "+1.5", "0.50", ""},
        {Key::laghelp_str, ".5", "-0.50", ""},
        {Key::laghelp_str, "5.", "4.00", ""},
        // Large numbers are read as typed, but less 1 they may round to
        // another double, and the 17 digits written may drop what the
        // hundredths need: told, as another number than typed less 1.
        {Key::laghelp_str, "1e15", "999999999999999.00", ""},
        {Key::laghelp_str, "9007199254740992", "9007199254740991.00", ""},
        {Key::laghelp_str, "1e16", "10000000000000000.00",
         "qelini: the answer to laghelp_str, \"1e16\", is read as 1e+16; 10000000000000000.00 is written\n"},
        {Key::laghelp_rst, "-1e16", "-10000000000000000.00",
         "qelini: the answer to laghelp_rst, \"-1e16\", is read as -1e+16; -10000000000000000.00 is written\n"},
        {Key::laghelp_str, "1e17", "100000000000000000.00",
         "qelini: the answer to laghelp_str, \"1e17\", is read as 1e+17; 100000000000000000.00 is written\n"},
        {Key::laghelp_str, "1e20", "100000000000000000000.00",
         "qelini: the answer to laghelp_str, \"1e20\", is read as 1e+20; 100000000000000000000.00 is written\n"},
        {Key::laghelp_str, "1e23", "99999999999999992000000.00",
         "qelini: the answer to laghelp_str, \"1e23\", is read as 1e+23; 99999999999999992000000.00 is written\n"},
        // A tie at the 18th digit (1000000000000000.25): up at 17 digits. The
        // double is what was typed, but not its shortest text, so the note
        // names it in full.
        {Key::laghelp_str, "1000000000000001.25", "1000000000000000.30",
         "qelini: the answer to laghelp_str, \"1000000000000001.25\", is read as 1000000000000001.25; "
         "1000000000000000.30 is written\n"},
        {Key::laghelp_str, "1000000000000001.75", "1000000000000000.80",
         "qelini: the answer to laghelp_str, \"1000000000000001.75\", is read as 1000000000000001.75; "
         "1000000000000000.80 is written\n"},
        {Key::laghelp_str, "1000000000000001.5", "1000000000000000.50", ""},
        // A number too large for a double is written infinite, and told.
        {Key::laghelp_str, "1e999", "inf",
         "qelini: the answer to laghelp_str, \"1e999\", is read as inf; inf is written\n"},
        {Key::laghelp_rst, "-1e999", "-inf",
         "qelini: the answer to laghelp_rst, \"-1e999\", is read as -inf; -inf is written\n"},
        {Key::laghelp_str, "1.8e308", "inf",
         "qelini: the answer to laghelp_str, \"1.8e308\", is read as inf; inf is written\n"},
        // More digits than a double holds, or too small for one: read as
        // another number, and told.
        {Key::laghelp_str, "99999999999999999999", "100000000000000000000.00",
         "qelini: the answer to laghelp_str, \"99999999999999999999\", is read as 1e+20; "
         "100000000000000000000.00 is written\n"},
        {Key::laghelp_str, "1.7976931348623158e308", dbl_max_written.c_str(), dbl_max_note.c_str()},
        {Key::laghelp_rst, "1e-999", "-1.00",
         "qelini: the answer to laghelp_rst, \"1e-999\", is read as 0; -1.00 is written\n"},
        {Key::laghelp_rst, "0.1", "-0.90", ""},
        {Key::laghelp_str, "0", "-1.00", ""},
        {Key::laghelp_str, "abc", "-1.00",
         "qelini: the answer to laghelp_str, \"abc\", is read as 0; -1.00 is written\n"},
        {Key::laghelp_str, "1.04", "0.04", ""},
        // A sign or a point without a digit is no number.
        {Key::laghelp_str, ".", "-1.00", "qelini: the answer to laghelp_str, \".\", is read as 0; -1.00 is written\n"},
        {Key::laghelp_str, "-.e1", "-1.00",
         "qelini: the answer to laghelp_str, \"-.e1\", is read as 0; -1.00 is written\n"},
        {Key::laghelp_str, "1,25", "0.00",
         "qelini: the answer to laghelp_str, \"1,25\", is read as 1; 0.00 is written\n"},
        {Key::laghelp_str, "inf", "-1.00",
         "qelini: the answer to laghelp_str, \"inf\", is read as 0; -1.00 is written\n"},
        {Key::laghelp_str, "0x10", "-1.00",
         "qelini: the answer to laghelp_str, \"0x10\", is read as 0; -1.00 is written\n"},
        {Key::laghelp_rst, "1.25x", "0.25",
         "qelini: the answer to laghelp_rst, \"1.25x\", is read as 1.25; 0.25 is written\n"},
        {Key::laghelp_rst, "2.5e", "1.50",
         "qelini: the answer to laghelp_rst, \"2.5e\", is read as 2.5; 1.50 is written\n"},
        {Key::laghelp_rst, "-1", "-2.00", ""},
        // The timeout: ten times the integer, wrapping at 32 bits.
        {Key::lagtimeout, "3", "30", ""},
        {Key::lagtimeout, "-3", "-30", ""},
        {Key::lagtimeout, "+7", "70", ""},
        {Key::lagtimeout, "007", "70", ""},
        {Key::lagtimeout, "214748364", "2147483640", ""},
        {Key::lagtimeout, "2.5", "20", "qelini: the answer to lagtimeout, \"2.5\", is read as 2; 20 is written\n"},
        {Key::lagtimeout, "0.5", "0", "qelini: the answer to lagtimeout, \"0.5\", is read as 0; 0 is written\n"},
        {Key::lagtimeout, "1e3", "10", "qelini: the answer to lagtimeout, \"1e3\", is read as 1; 10 is written\n"},
        {Key::lagtimeout, "on", "0", "qelini: the answer to lagtimeout, \"on\", is read as 0; 0 is written\n"},
        {Key::lagtimeout, "214748365", "-2147483646",
         "qelini: the answer to lagtimeout, \"214748365\", is read as 214748365; -2147483646 is written\n"},
        {Key::lagtimeout, "-214748365", "2147483646",
         "qelini: the answer to lagtimeout, \"-214748365\", is read as -214748365; 2147483646 is written\n"},
        {Key::lagtimeout, "429496730", "4",
         "qelini: the answer to lagtimeout, \"429496730\", is read as 429496730; 4 is written\n"},
        {Key::lagtimeout, "300000000", "-1294967296",
         "qelini: the answer to lagtimeout, \"300000000\", is read as 300000000; -1294967296 is written\n"},
        // The plain integers: the integer, wrapping at 32 bits.
        {Key::lagverbose, "0", "0", ""},
        {Key::lagverbose, "-2147483648", "-2147483648", ""},
        {Key::lagverbose, "yes", "0", "qelini: the answer to lagverbose, \"yes\", is read as 0; 0 is written\n"},
        {Key::lagverbose, "1x", "1", "qelini: the answer to lagverbose, \"1x\", is read as 1; 1 is written\n"},
        {Key::lagverbose, "2147483648", "-2147483648",
         "qelini: the answer to lagverbose, \"2147483648\", is read as 2147483648; -2147483648 is written\n"},
        {Key::lagverbose, "99999999999", "1215752191",
         "qelini: the answer to lagverbose, \"99999999999\", is read as 99999999999; 1215752191 is written\n"},
        {Key::qelsickremove, "2", "2", ""},
        {Key::qelsickremove, "1.0", "1", "qelini: the answer to qelsickremove, \"1.0\", is read as 1; 1 is written\n"},
        {Key::qelsickremove, "-", "0", "qelini: the answer to qelsickremove, \"-\", is read as 0; 0 is written\n"},
        {Key::qelsickremove, "\"%s\"", "0",
         "qelini: the answer to qelsickremove, \"\\\"%s\\\"\", is read as 0; 0 is written\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(key_name(row.key)) + " answered " + row.word);
        const std::string typed = answers_with(row.key, row.word);
        const auto run = testing::run_in_memory(typed);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(testing::value_of(run.records, key_name(row.key)), row.written);
        EXPECT_EQ(run.errors, row.note);

        const model::Prediction predicted = model::predict(typed);
        EXPECT_EQ(model::file_text(predicted.records), run.records) << "the model disagrees on the records";
        EXPECT_EQ(model::error_text(predicted), row.note) << "the model disagrees on the note";
    }
}

}  // namespace
}  // namespace qelini
