#pragma once

#include <string>

namespace qelini::os {

// Why a directory lets another account change what is in it.
enum class DirectoryRisk {
    none,
    owned_by_another_user,  // `owner` says whose it is
    writable_by_everyone,
    writable_by_its_group,
};

// Whose a file is that the running account may not write, when not its own.
enum class OtherOwner {
    none,
    the_file,       // `owner` owns the file itself
    its_directory,  // `owner` owns the directory it is in
};

// Why the settings file was refused or lost, as the facts the system layer
// found; the settings layer says them in the admin's words. Only the fields
// a kind names are set.
struct FileProblem {
    enum class Kind {
        none,
        call_failed,                   // `error`: opening or looking at the file failed
        current_directory_unopenable,  // `error`
        root_unopenable,               // `error`: a link's target starts at /
        unreachable,                   // `path` (a name on the way), `error`
        link_of_another_user,          // `path` (empty: the name itself), `owner`
        link_in_changeable_directory,  // `path` (empty: the name itself), `directory`, `risk`, `owner`
        reparse_point,                 // Windows: a symbolic link or junction
        too_many_links,                // `count`: the limit
        link_unreadable,               // `path`, `error`
        link_empty,                    // `path`
        open_file_link,                // `path` (empty: the name itself): /proc's link to a file a process has open
        fifo_nobody_reads,
        fifo_of_another_user,  // `owner`
        file_of_a_third_user,  // `count`: the file's owner; `risk`, `owner`: its directory's, which another can change
        socket,
        block_device,
        device_without_driver,
        hard_links,  // `count`: the names it has
        is_directory,
        standard_stream,  // `count`: 0 input, 1 output, 2 error
        held_by_a_run,
        held_by_another_process,
        lock_failed,  // `error`
        kept_changing,
        hung_up_in_wait,  // the terminal hung up while the opening waited for a lease
        // Found when a file is read back.
        read_fifo,
        read_device,        // a character or block device
        read_input_device,  // standard input is a device, neither a terminal nor /dev/null
        read_socket,
        read_not_regular,
        read_pseudo_file_system,  // proc, sysfs, tracefs, debugfs: `path` names which
        read_device_or_pipe,      // Windows: not a disk file
        size_unknown,             // Windows
        too_large,                // `count`: the limit in bytes
        // Found at the close.
        deleted,
        replaced,          // the name leads to another file now
        replaced_refused,  // the name now leads where the opening refuses to go:
                           // `cause`, with the fields that kind names
        not_cut,           // `error`, `count`: the file could not be cut to the run's bytes
        moved_away,        // the name is gone; the file has another name
        removed,           // the name is gone, and the file has no name left
        link_gone,         // the name, a link followed, is gone; the file still has a name
        leads_nowhere,     // the name, a link, leads to no file now; the file still has a name
        named_again,       // `count`: the file got more names meanwhile, as many as it has now
        leads_refused,     // the name, a link followed, now leads where the opening refuses
                           // to go: `cause`, with the fields that kind names
        unchecked_name,    // `error`: the directory could not be searched for the name
        unchecked_link,    // the name is a link that could not be followed again:
                           // `cause`, with the fields that kind names
    };

    Kind kind = Kind::none;
    int error = 0;
    std::string path;
    std::string directory;  // as shown; empty for the current directory
    DirectoryRisk risk = DirectoryRisk::none;
    unsigned long long owner = 0;
    unsigned long long count = 0;
    Kind cause = Kind::none;
    // For call_failed with a permission error: who owns what stood in the way.
    OtherOwner other_owner = OtherOwner::none;

    explicit operator bool() const { return kind != Kind::none; }
};

inline FileProblem problem(FileProblem::Kind kind, int error = 0) {
    FileProblem found;
    found.kind = kind;
    found.error = error;
    return found;
}

}  // namespace qelini::os
