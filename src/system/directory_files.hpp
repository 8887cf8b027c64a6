#pragma once

// Files beside the settings file, named relative to a directory the run
// holds, for the copy of the old settings: what a file is, a new file of the
// run's own, reading, owner and mode, syncing, renaming over, removing.
// Every call returns 0 or the errno of its failure.

#include <string>
#include <vector>

#include "system/unique_descriptor.hpp"

namespace qelini::os {

// A directory the run holds open: names in it are resolved from it, not from
// a path that could be changed meanwhile. On Windows, where a directory is
// not held, the current directory by its name.
struct Directory {
    UniqueDescriptor descriptor;
};

// What a file is, as far as the copy needs to know.
struct FileFacts {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    unsigned long long size = 0;  // its apparent size: a sparse file counts in full
    unsigned long long links = 0;
    unsigned long long owner = 0;
    unsigned long long group = 0;
    unsigned mode = 0;  // the permission bits
    bool regular = false;
};

bool same_file(const FileFacts& a, const FileFacts& b);

int facts_of(int descriptor, FileFacts& facts);
// Of the name itself: a link is not followed. ENOENT when nothing is there.
int facts_at(const Directory& directory, const std::string& name, FileFacts& facts);

// Creates `name`, which must not exist yet (nor be a link), for writing,
// readable and writable by the running user only.
int create_new_file(const Directory& directory, const std::string& name, UniqueDescriptor& file);

// A descriptor of its own for reading the file `name`, which must be the file
// `expected` (ESTALE when the name leads elsewhere by now). A link is not
// followed.
int open_for_reading(const Directory& directory, const std::string& name, const FileFacts& expected,
                     UniqueDescriptor& reader);
// The error it gives then (ESTALE where the system has one).
extern const int name_led_elsewhere;

// A file without a name in the directory, for writing, readable and
// writable by the running user only, that link_unnamed_file() names once it
// is complete; EOPNOTSUPP where the system has none.
int create_unnamed_file(const Directory& directory, UniqueDescriptor& file);
// Gives the unnamed file `descriptor` the name `name`, which must be free.
int link_unnamed_file(int descriptor, const Directory& directory, const std::string& name);

// Gives the file the owner (where the run may) and the permission bits of
// `facts`.
int give_owner_and_mode(int descriptor, const FileFacts& facts);

int sync_file(int descriptor);

// Renames `from` to `to` in the directory, replacing what `to` names (a link
// is replaced, never followed).
int rename_replacing(const Directory& directory, const std::string& from, const std::string& to);
int remove_name(const Directory& directory, const std::string& name);
int sync_directory(const Directory& directory);

// The running process's number, for names of the run's own.
unsigned long process_id();

// The names in the directory, without "." and "..". 0 or the errno;
// EOPNOTSUPP where the names are not looked for.
int names_in(const Directory& directory, std::vector<std::string>& names);

// Whether no process has the number `process`: signalling it fails with
// ESRCH. A process of another account, which cannot be signalled, is alive.
bool process_gone(unsigned long process);

}  // namespace qelini::os
