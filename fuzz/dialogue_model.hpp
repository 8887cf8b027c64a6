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

struct Prediction {
    std::vector<Record> records;
    bool input_ran_out = false;
    std::string stopped;                           // why input that is no answers stopped the dialogue, if it did
    std::string output;                            // everything on standard output
    std::string last_question;                     // the question waiting when the input ran out
    std::vector<std::string> notes;                // the lines on standard error about answers, in order
    std::vector<std::size_t> records_before_note;  // for each note, the records written before it
    int status = 0;                                // with a settings file that never fails
};

// Without `console_text`, the preview tables are left out of `output` (they
// cost the most and a caller may only want the records and messages).
Prediction predict(std::string_view input, bool console_text = true);

// The records as the file holds them: "key value\n" each.
std::string file_text(const std::vector<Record>& records);

// Standard error as the program writes it for this prediction; `read_error`
// is the reason of a read error that ended the input, empty for its end (a
// prediction that stopped on input that is no answers has its own reason).
std::string error_text(const Prediction& prediction, const std::string& read_error = "");

// The encodings, exposed for tables that want literal-free expectations.
std::string integer_text(std::string_view word, bool tenfold);
std::string bonus_text(std::string_view word);

}  // namespace qelini::model
