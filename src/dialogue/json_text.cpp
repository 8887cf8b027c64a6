/*
 * Turns bytes into a quoted JSON string in one pass, with short escapes first and a numeric one
 * for other bytes outside printable ASCII.
 */
#include "dialogue/json_text.hpp"

namespace qelini {

std::string json_string(std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string text(1, '"');
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 up are negative and would give a wrong index into
        // hex.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': text += "\\\""; break;
            case '\\': text += "\\\\"; break;
            case '\b': text += "\\b"; break;
            case '\f': text += "\\f"; break;
            case '\n': text += "\\n"; break;
            case '\r': text += "\\r"; break;
            case '\t': text += "\\t"; break;
            default:
                if (byte < 0x20 || byte >= 0x7f) {
                    text.append("\\u00").append(1, hex[byte >> 4]).append(1, hex[byte & 0xf]);
                } else {
                    text += c;
                }
        }
    }
    return text + '"';
}

}  // namespace qelini
