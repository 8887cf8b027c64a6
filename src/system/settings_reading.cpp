// Reading a settings file's bytes, the same on every platform: only the
// opening differs.
#include "system/settings_reading.hpp"

#include "system/system.hpp"

namespace qelini::os {

std::string larger_than(std::size_t limit) {
    return "it is larger than " + std::to_string(limit / (1024 * 1024)) + " MiB; a settings file is far smaller";
}

ReadOutcome read_descriptor_text(int descriptor, std::size_t limit) {
    ReadOutcome outcome;
    char block[65536];
    for (;;) {
        int error = 0;
        const long n = read_some(descriptor, block, sizeof block, os::read, error);
        if (n < 0) {
            outcome.reason = error_text(error);
            outcome.bytes.clear();
            return outcome;
        }
        if (n == 0) {
            outcome.read = true;
            return outcome;
        }
        outcome.bytes.append(block, static_cast<std::size_t>(n));
        if (outcome.bytes.size() > limit) {
            outcome.reason = larger_than(limit);
            outcome.bytes.clear();
            return outcome;
        }
    }
}

}  // namespace qelini::os
