#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qelini::model {

// An independent model of the dialogue, written from its rules and sharing
// no code with the program: given everything standard input will deliver,
// it predicts the records, the messages on standard error, the whole
// console text and the exit status. Its number rules are plain and
// slow on purpose (exact decimal expansions from printf, strtod, regex).

struct Record {
    std::string key;
    std::string value;
};

// How an answer is written into its record.
enum class Encoding {
    none,      // no record: the menu's choice of a custom pass, the pause, the acceptance
    as_typed,  // the word itself (a preset's digit too)
    integer,   // its decimal prefix as a 32-bit integer
    tenfold,   // ten times that, in 32 bits
    bonus,     // its real prefix minus 1, in two decimals
};

// One question the dialogue asked, and how its answer is written.
struct Question {
    std::string key;  // the record's key; empty when the answer writes none
    Encoding encoding = Encoding::none;
};

struct Prediction {
    std::vector<Record> records;
    std::vector<Question> asked;  // every question that got an answer, in the order asked
    bool input_ran_out = false;
    std::string stopped;                           // why input that is no answers stopped the dialogue, if it did
    std::string output;                            // everything on standard output
    std::string last_question;                     // the question waiting when the input ran out
    std::vector<std::string> notes;                // the lines on standard error about answers, in order
    std::vector<std::size_t> records_before_note;  // for each note, the records written before it
    int status = 0;                                // with a settings file that never fails
};

// What the program can see of the input after the last answer: the rest of
// a regular file (its words counted in the first MiB, the first of them
// followed past it); or, from a pipe or a terminal, only what it has read,
// which the model takes to be the whole input (as when the input reaches the
// program in one read: 4096 bytes at most).
enum class Rest { file, read_only };

// Without `console_text`, the preview tables are left out of `output` (they
// cost the most and a caller may only want the records and messages).
Prediction predict(std::string_view input, bool console_text = true, Rest rest = Rest::file);

// The records as the file holds them: "key value\n" each.
std::string file_text(const std::vector<Record>& records);

// Standard error as the program writes it for this prediction; `read_error`
// is the reason of a read error that ended the input, empty for its end (a
// prediction that stopped on input that is no answers has its own reason);
// `closed` is false when the file's close failed.
std::string error_text(const Prediction& prediction, const std::string& read_error = "", bool closed = true);

// What the directory of a real run held before it: whether there was a
// qel.ini and what it held, and whether a qel.ini.old was there beside it.
struct Earlier {
    bool settings = false;
    std::string text;
    bool old_copy = false;
    std::string old_text{};  // what qel.ini.old holds, when there is one
};

// Standard error of a real run for this prediction in a directory shown as
// `directory`, which held `earlier`: the notes of the opening about where
// the earlier settings were kept, then those of the dialogue, and at the end
// of the input where the earlier settings are now.
std::string error_text(const Prediction& prediction, const Earlier& earlier, const std::string& directory,
                       const std::string& read_error = "");

// What the record of an answer `word` holds, for tables that want
// literal-free expectations.
std::string written_value(Encoding encoding, std::string_view word);

}  // namespace qelini::model
