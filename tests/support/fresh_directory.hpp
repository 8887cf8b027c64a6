#pragma once

#include <string>

namespace qelini::testing {

// The note at the opening of a run that finds no qel.ini.
inline const std::string new_file_note = "qelini: there was no qel.ini in {dir}; this run writes a new one there\n";

// What a real run in a fresh directory adds to the messages of a run in
// memory: at the opening, where the new qel.ini is written, and at the end of
// the input, that there was no earlier qel.ini in {dir}.
inline std::string in_fresh_directory(std::string errors) {
    errors.insert(0, new_file_note);
    const std::string so_far = "qel.ini holds only the answers given so far";
    if (const std::size_t at = errors.find(so_far); at != std::string::npos) {
        errors.insert(at + so_far.size(), "; there was no earlier qel.ini in {dir}");
    }
    return errors;
}

}  // namespace qelini::testing
