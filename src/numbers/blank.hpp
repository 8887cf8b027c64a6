#pragma once

namespace qelini {

// The character classes the console, the number readers and the settings
// reader share, each said once.

// Whitespace as the console and the number readers understand it: space, tab,
// line feed, carriage return, vertical tab and form feed.
constexpr bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// An ASCII decimal digit; bytes from 128 up are none, whatever the signedness
// of char.
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace qelini
