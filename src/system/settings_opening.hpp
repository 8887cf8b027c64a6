#pragma once

// The opening of the settings file, by rules that no other account can steer
// (stated in the platform's file). The file is handed back open for writing,
// locked and checked, but not yet emptied: the settings layer keeps a copy of
// what it holds first.

#include <functional>
#include <string>

#include "system/directory_files.hpp"
#include "system/file_problem.hpp"
#include "system/unique_descriptor.hpp"

namespace qelini::os {

// The stop lines the opening sets as it changes the directory: once it has
// created the file, and once it has removed the file it created again. An
// empty line leaves the line as it is.
struct OpeningStopLines {
    std::string created;
    std::string unchanged;
};

// What became of the file a refused run created, when it is still there.
enum class CreatedLeft {
    none,            // the run created none, or removed it, or its name leads elsewhere now
    open_elsewhere,  // another process has it open (no write lease could be had)
    unproved,        // no lease could prove that nobody else has it open
    written_to,      // another run has written to it and gone
    not_removed,     // its removal failed
};

struct OpenedSettingsFile {
    UniqueDescriptor file;      // none when refused
    FileProblem problem;        // why it was refused
    bool created = false;       // this run created it
    FileFacts facts;            // the file as it was found once locked
    bool locked = false;        // the run holds the lock on it (none on a file system without locks)
    Directory directory;        // the directory the name given starts from
    std::string name;           // the name given
    Directory found_in;         // the directory the file was found in, links followed
    std::string found_name;     // its name there
    bool through_link = false;  // a symbolic link was followed to it
    OpeningStopLines stop_lines;
    CreatedLeft created_left = CreatedLeft::none;  // of a refused opening
};

// Called before the opening waits for another program to let go of its lease
// on the file, with the longest the wait may last in seconds (-1: unknown).
using LeaseWaitNotice = std::function<void(long seconds)>;

// Opens the settings file `name`, relative to the current directory, for
// writing; creates it when it is missing.
OpenedSettingsFile open_settings_file(const std::string& name, const LeaseWaitNotice& lease_wait = nullptr,
                                      const OpeningStopLines& stop_lines = {});

// A descriptor of its own for reading the opened file: the very file the run
// holds, whatever its name leads to by now; where the system cannot reopen
// a descriptor, the name the file was found under, which must still lead to
// it (ESTALE when it leads elsewhere). 0, or the errno of the failure.
int open_opened_for_reading(const OpenedSettingsFile& opened, UniqueDescriptor& reader);

// Empties the opened file: 0, or the errno of the failure.
int empty_settings_file(const OpenedSettingsFile& opened);

// After a refusal that came once the file was open: removes the file the run
// created, while its name still leads to it and no other process has it open
// (another run may have opened it meanwhile); a file that existed is never
// removed. Says why a file it created is left.
CreatedLeft remove_created_settings_file(OpenedSettingsFile& opened);

// The name the settings file was opened by, with the directory the run holds
// that it starts from: what the check at the close looks at.
struct SettingsName {
    Directory directory;
    std::string name;
    bool through_link = false;  // the opening followed a symbolic link to the file
};

// At the close: a regular file open on `descriptor` is cut to the
// `written` bytes of the run's records (a writer that ignored the lock may
// have put bytes after them), then checked: whether the name still leads,
// by the rules of the opening, to the file. The problem says what happened
// to it, or which check could not be made (unchecked_name, unchecked_link).
// A plain name is looked at in the held directory, and nothing new is
// opened.
FileProblem check_still_named(int descriptor, const SettingsName& held, unsigned long long written);

// Cuts the regular file open on `descriptor` to its first `size` bytes,
// through the descriptor; any other kind of file is left as it is. 0, or the
// errno of the failure.
int cut_settings_file(int descriptor, unsigned long long size);

}  // namespace qelini::os
