#pragma once

// The one reader of a whole settings file, for the copy of the old settings
// and for the modes that read a file back: at most settings_size_limit
// bytes, a larger file is refused.

#include <string>

#include "system/settings_opening.hpp"
#include "system/settings_reading.hpp"

namespace qelini {

// The file `name` by the rules of the reading back ("-": standard input);
// `lease_wait` is told before a wait for another program's lease,
// `writer_wait` before a wait for a FIFO's first bytes.
os::ReadOutcome read_settings_file(const char* name, const os::LeaseWaitNotice& lease_wait = nullptr,
                                   os::ReadKinds kinds = os::ReadKinds::files_and_streams,
                                   const os::WriterWaitNotice& writer_wait = nullptr);

// What the opened settings file holds.
os::ReadOutcome read_opened_settings_file(const os::OpenedSettingsFile& opened);

// What the regular file `name` in `directory` holds (a copy beside the
// settings file); a link is not followed, and anything else is not read.
os::ReadOutcome read_file_beside(const os::Directory& directory, const std::string& name);

}  // namespace qelini
