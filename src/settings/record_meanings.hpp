#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qelini {

// How frozen clients are handled by the file being read: lagpent means one
// thing or the other by it.
enum class FrozenClients { removed, invulnerable, unknown };

// What the record `key` with `value` means, in the admin's words, for one
// line of qelini --show: the meaning the keys table gives it. A value that is
// not what its question asks for is marked, by the same rules as the notes a
// run gives.
std::string record_meaning(std::string_view key, std::string_view value, FrozenClients frozen);

// Whether record_meaning marks `value`: a value written as typed that is not
// what the question of `key` asks for.
bool value_is_marked(std::string_view key, std::string_view value);

// The words the meanings in the keys table are made of.

// A value as it can stand in a sentence: unchanged when it is short and
// printable, else quoted with its unprintable bytes escaped and cut.
std::string shown_value(std::string_view value);

// The seconds in a number of tenths: 30 is "3", 25 "2.5", -5 "-0.5".
std::string seconds_in_tenths(std::int32_t tenths);

// "1 second", "4 seconds", "x seconds".
std::string seconds(const std::string& shown_value);

// A flag's meaning for 1, for 0, and for anything else.
std::string flag(std::string_view value, std::string_view when_one, std::string_view when_zero);

// A maximum adjustment, written as the answer less 1: the sentence with the
// answer that gives `value` between its start and its end.
std::string adjustment(std::string_view value, std::string_view sentence_start, std::string_view sentence_end);

}  // namespace qelini
