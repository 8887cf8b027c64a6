#pragma once

#include <string>
#include <string_view>

namespace qelini {

// `text` between two `quote` characters as it can be shown on a terminal:
// the quote and the backslash are escaped with a backslash, and every byte
// that is not printable ASCII is written \xHH, so that no answer or argument
// can send control sequences to the admin's terminal.
std::string quoted(std::string_view text, char quote);

// A file's or a directory's name as the messages show it, one rule for both:
// bare while it holds only printable ASCII other than the space, the quotes
// and the backslash (where the backslash separates a path's names, as on
// Windows, it is as plain as a slash); else between single quotes, escaped
// as above, so that where the name ends in the sentence is never in doubt.
std::string shown_name(std::string_view name);

}  // namespace qelini
