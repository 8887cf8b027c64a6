#pragma once

#include <string>
#include <string_view>

namespace qelini {

// `text` between two `quote` characters as it can be shown on a terminal:
// the quote and the backslash are escaped with a backslash, and every byte
// that is not printable ASCII is written \xHH, so that no answer or argument
// can send control sequences to the admin's terminal.
std::string quoted(std::string_view text, char quote);

}  // namespace qelini
