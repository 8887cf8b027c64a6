/*
 * Makes text fit for a message: shown_name decides whether a name needs quotes and leaves the
 * escaping to quoted.
 */
#include "settings/quoted.hpp"

#include "system/path_separator.hpp"

namespace qelini {

std::string quoted(std::string_view text, char quote) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string shown(1, quote);
    for (const char c : text) {
        // A plain char may be signed; without the cast, a byte such as 0xc3 could give a negative
        // index into `hex`.
        const auto byte = static_cast<unsigned char>(c);
        if (c == quote || c == '\\') {
            shown += '\\';
            shown += c;
        } else if (byte < 0x20 || byte > 0x7e) {
            shown += "\\x";
            shown += hex[byte >> 4];
            shown += hex[byte & 0xf];
        } else {
            shown += c;
        }
    }
    shown += quote;
    return shown;
}

std::string shown_name(std::string_view name) {
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool separator = c == '\\' && os::backslash_separates_names;
        // One such character puts the whole name in quotes.
        if (byte <= 0x20 || byte > 0x7e || c == '\'' || c == '"' || (c == '\\' && !separator)) {
            return quoted(name, '\'');
        }
    }
    return std::string(name);
}

}  // namespace qelini
