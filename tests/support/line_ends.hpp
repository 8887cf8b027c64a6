#pragma once

#include <string>

namespace qelini::testing {

// `text` with every line end written as Windows writes it, CR LF.
inline std::string with_crlf(const std::string& text) {
    std::string converted;
    for (const char c : text) {
        if (c == '\n') {
            converted += '\r';
        }
        converted += c;
    }
    return converted;
}

}  // namespace qelini::testing
