#pragma once

// The standard descriptors 0, 1 and 2 that were closed when the program
// started. Each one is given /dev/null before anything else is opened, so
// that no file the run opens can take its place; the program still treats
// it as closed.

struct stat;

namespace qelini::os {

struct StandardStreams {
    bool closed[3] = {false, false, false};         // input, output, error as found
    bool settings_file[3] = {false, false, false};  // closed as the settings file itself (keep_streams_off)
    int error = 0;  // why /dev/null could not stand in (ENODEV: it is no character device)
};

// Fills every closed standard descriptor with /dev/null; `error` is 0 when
// each one is open now. Nothing on Windows.
StandardStreams fill_closed_standard_streams();

// Standard output or error that is the settings file `name` in the current
// directory (not a device): what the program says there would land among
// the records, or over the settings before any copy of them exists. Each
// such stream is given /dev/null, `closed` says it is closed (nothing is
// said on it), and the opening still refuses the file as that stream
// (standard_stream_of). `error` as above. The streams are looked at once,
// here, for the whole run.
void keep_streams_off(const char* name, StandardStreams& streams);

// The standard descriptor (0, 1 or 2) that is the file of `status`, as the
// program was started with them; -1 for none.
int standard_stream_of(const struct stat& status);

// Whether standard descriptor 0, 1 or 2 was closed when the program started
// (as fill_closed_standard_streams found it): what stands in is not what
// the program was given to read.
bool closed_at_start(int descriptor);

}  // namespace qelini::os
