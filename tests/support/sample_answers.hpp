#pragma once

#include <string>

namespace qelini::testing {

// Answers to the twelve later questions, as an admin would pipe them after a
// preset or an accepted pass, and the records they give.
inline const std::string later_answers = " 1000 3 60 1 4 1 1 1 0 1 1 0\n";
inline const std::string later_records =
    "lagpeak 1000\nlagtimeout 30\nlagbare 60\nqelsickremove 1\nlagpent 4\nlagsick 1\n"
    "qelmanageobservers 1\nlaginvisible 1\nlagverbose 0\nlagslag 1\nlagsuicide 1\nnoqelhelp 0\n";

// One custom pass that is accepted, and its four records.
inline const std::string accepted_pass = " 1000 100 1.25 1.25 ok 1";
inline const std::string accepted_records = "pingmax 1000\npingmin 100\nlaghelp_str 0.25\nlaghelp_rst 0.25\n";

}  // namespace qelini::testing
