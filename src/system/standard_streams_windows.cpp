#include "system/standard_streams.hpp"

namespace qelini::os {

// A Windows process's standard handles are not descriptors a file can take.
StandardStreams fill_closed_standard_streams() { return {}; }

bool closed_at_start(int) { return false; }

void keep_streams_off(const char*, StandardStreams&) {}

}  // namespace qelini::os
