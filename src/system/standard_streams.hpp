#pragma once

// The standard descriptors 0, 1 and 2 that were closed when the program
// started. Each one is given /dev/null before anything else is opened, so
// that no file the run opens can take its place; the program still treats
// it as closed.

namespace qelini::os {

struct StandardStreams {
    bool closed[3] = {false, false, false};  // input, output, error as found
    int error = 0;                           // why /dev/null could not stand in (ENODEV: it is no character device)
};

// Fills every closed standard descriptor with /dev/null; `error` is 0 when
// each one is open now. Nothing on Windows.
StandardStreams fill_closed_standard_streams();

// Whether standard descriptor 0, 1 or 2 was closed when the program started
// (as fill_closed_standard_streams found it): what stands in is not what
// the program was given to read.
bool closed_at_start(int descriptor);

}  // namespace qelini::os
