#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace qelini::testing {

// Answers to the twelve later questions, as an admin would pipe them after a
// preset or an accepted pass, and the records they give.
inline const std::string later_answers = " 1000 3 60 1 4 1 1 1 0 1 1 0\n";
inline const std::string later_records =
    "lagpeak 1000\nlagtimeout 30\nlagbare 60\nqelsickremove 1\nlagpent 4\nlagsick 1\n"
    "qelmanageobservers 1\nlaginvisible 1\nlagverbose 0\nlagslag 1\nlagsuicide 1\nnoqelhelp 0\n";

// The records of the later answers but the last, as a run broken off before
// the last answer leaves them.
inline const std::string later_records_before_the_last = later_records.substr(0, later_records.rfind("noqelhelp"));

// A run that takes the first preset, and its records.
inline const std::string preset_answers = "1" + later_answers;
inline const std::string preset_records = "gamemode 1\n" + later_records;

// The qel.ini an earlier complete run left, which a run keeps as
// qel.ini.old, and one a run broken off after two answers left, which it
// keeps as qel.ini.partial.
inline const std::string complete_settings = "gamemode 2\n" + later_records;
inline const std::string broken_off_settings = "gamemode 1\nlagpeak 800\n";

// One custom pass that is accepted, and its four records.
inline const std::string accepted_pass = " 1000 100 1.25 1.25 ok 1";
inline const std::string accepted_records = "pingmax 1000\npingmin 100\nlaghelp_str 0.25\nlaghelp_rst 0.25\n";
// The same pass rejected: it writes the same records, then a pass is asked
// for again.
inline const std::string rejected_pass = " 1000 100 1.25 1.25 ok 0";

// Where answer number `index` (counted from 0) of `answers` starts and ends.
inline std::pair<std::size_t, std::size_t> answer_bounds(const std::string& answers, std::size_t index) {
    const char* blanks = " \t\r\n";
    std::size_t start = answers.find_first_not_of(blanks);
    for (std::size_t i = 0; i < index && start != std::string::npos; ++i) {
        start = answers.find_first_not_of(blanks, answers.find_first_of(blanks, start));
    }
    if (start == std::string::npos) {
        throw std::out_of_range("no answer " + std::to_string(index) + " in \"" + answers + "\"");
    }
    return {start, std::min(answers.find_first_of(blanks, start), answers.size())};
}

// `answers` with answer number `index` replaced by `word`.
inline std::string with_answer(const std::string& answers, std::size_t index, const std::string& word) {
    const auto [start, end] = answer_bounds(answers, index);
    std::string replaced = answers;
    return replaced.replace(start, end - start, word);
}

// The answers from number `index` on, with the blank before them.
inline std::string answers_from(const std::string& answers, std::size_t index) {
    const std::size_t start = answer_bounds(answers, index).first;
    return answers.substr(start == 0 ? 0 : start - 1);
}

}  // namespace qelini::testing
