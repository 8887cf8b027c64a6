// Reading a settings file's bytes, the same on every platform: only the
// opening differs.
#include "system/settings_reading.hpp"

#include "system/descriptors.hpp"

namespace qelini::os {

ReadOutcome read_descriptor_text(int descriptor, std::size_t limit, ReadCall call) {
    ReadOutcome outcome;
    char block[65536];
    for (;;) {
        int error = 0;
        const long n = read_some(descriptor, block, sizeof block, call, error);
        if (n < 0) {
            outcome.problem = problem(FileProblem::Kind::call_failed, error);
            outcome.bytes.clear();
            return outcome;
        }
        if (n == 0) {
            outcome.read = true;
            return outcome;
        }
        outcome.bytes.append(block, static_cast<std::size_t>(n));
        if (outcome.bytes.size() > limit) {
            outcome.problem = problem(FileProblem::Kind::too_large);
            outcome.problem.count = limit;
            outcome.bytes.clear();
            return outcome;
        }
    }
}

}  // namespace qelini::os
