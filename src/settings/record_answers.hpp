#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "settings/limits.hpp"
#include "settings/record_encodings.hpp"

namespace qelini {

// Whether `word` can be one answer: one word as the console reads it (not
// empty, no whitespace) of at most `longest_answer` bytes.
bool is_answer_word(std::string_view word);

// An answer that a run writes as exactly `value` in `encoding`, or none when
// no answer gives it. Every candidate is checked by encoding it as a run
// would, so what is returned always writes `value` byte for byte.
std::optional<std::string> answer_for(Encoding encoding, std::string_view value);

// Why no answer gives `value` in `encoding`, in the admin's words.
std::string why_no_answer(Encoding encoding, std::string_view value);

}  // namespace qelini
