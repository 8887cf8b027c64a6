#pragma once

#include <string>
#include <vector>

namespace qelini {

// What the copy of the old settings found, for problem_text.cpp to say.
struct OldSettingsFinding {
    enum class Kind {
        no_earlier_file,        // whereabouts: the run created the file
        writes_new_file,        // note: the same, at the opening
        empty_before,           // whereabouts: the file was empty
        too_large,              // refusal: `size`
        unreadable,             // refusal: `error`
        name_changed,           // refusal: the name led elsewhere once the file was open
        grew_while_read,        // refusal
        not_kept,               // refusal: `target`, `error`
        names_taken,            // refusal: `target`; every temporary name, the first and last in `stale`, was taken
        is_its_copy,            // refusal: the name leads to `target` itself
        kept,                   // note: complete settings kept in `target`
        kept_where,             // whereabouts: the same
        kept_incomplete,        // note: incomplete settings kept in `target`; `old_copy`
        kept_incomplete_where,  // whereabouts: the same
        directory_not_synced,   // note: `target`, `error`
        unchanged,              // stop line: the file is as it was
        copied_not_emptied,     // stop line: the copy is in `target`, the file not yet emptied
        stale_copies_removed,   // note: `size` were removed, the first of them named in `stale`
    };
    Kind kind = Kind::no_earlier_file;
    std::string name{};       // the settings file's
    std::string directory{};  // as the messages show it
    std::string target{};     // the copy's name
    unsigned long long size = 0;
    int error = 0;
    std::string old_copy{};  // the copy of complete settings, when it was there and left as it was
    // The copy of complete settings held them at the opening and is left as
    // it was: every whereabouts and stop line then names it.
    bool old_copy_complete = false;
    std::vector<std::string> stale{};  // temporary copies of runs that are gone
};

}  // namespace qelini
