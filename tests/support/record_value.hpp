#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace qelini::testing {

// The value of the first record with `key` in the file text `records`, or
// "(no record)". The last record need not end with a line end.
inline std::string value_of(std::string_view records, std::string_view key) {
    for (std::size_t at = 0; at < records.size();) {
        const std::size_t end = std::min(records.find('\n', at), records.size());
        const std::string_view line = records.substr(at, end - at);
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ' ') {
            return std::string(line.substr(key.size() + 1));
        }
        at = end + 1;
    }
    return "(no record)";
}

}  // namespace qelini::testing
