#pragma once

#include <string_view>

namespace qelini {

// Whether `text` holds complete settings: for every one of the later keys
// (lagpeak to noqelhelp) some line begins with that key, in exact case,
// followed by a space or a tab. Order, other lines and CR LF line ends do not
// matter, so a file edited by hand counts; what a broken-off run leaves does
// not.
bool is_complete(std::string_view text);

}  // namespace qelini
