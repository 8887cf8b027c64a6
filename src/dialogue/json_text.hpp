#pragma once

#include <string>
#include <string_view>

namespace qelini {

// `bytes` as a JSON string, one byte per character, in plain ASCII: the
// quote and the backslash escaped, a control byte as JSON's escape (\n, \t,
// ... or \u00XX; DEL as \u007f), a byte from 0x80 to 0xFF as \u0080 to
// \u00ff. Whatever the bytes, the text is valid JSON, and each byte is the
// code of one character of the string read back.
std::string json_string(std::string_view bytes);

}  // namespace qelini
