#pragma once

namespace qelini {

// Whitespace as the console and the number readers understand it: space, tab,
// line feed, carriage return, vertical tab and form feed.
constexpr bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace qelini
