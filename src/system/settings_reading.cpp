// Reading a settings file's bytes, the same on every platform: only the
// opening differs.
#include "system/settings_reading.hpp"

#include "system/descriptors.hpp"

namespace qelini::os {
namespace {

ReadOutcome too_large(std::size_t limit) {
    ReadOutcome outcome;
    outcome.problem = problem(FileProblem::Kind::too_large);
    outcome.problem.count = limit;
    return outcome;
}

ReadOutcome failed(int error) {
    ReadOutcome outcome;
    outcome.problem = problem(FileProblem::Kind::call_failed, error);
    return outcome;
}

}  // namespace

ReadOutcome read_descriptor_text(int descriptor, std::size_t limit) {
    ReadOutcome outcome;
    char block[65536];
    for (;;) {
        int error = 0;
        const long n = read_some(descriptor, block, sizeof block, error);
        if (n < 0) {
            return failed(error);
        }
        if (n == 0) {
            outcome.read = true;
            return outcome;
        }
        outcome.bytes.append(block, static_cast<std::size_t>(n));
        if (outcome.bytes.size() > limit) {
            return too_large(limit);
        }
    }
}

ReadOutcome read_file_text(int descriptor, std::size_t limit, unsigned long long size) {
    ReadOutcome outcome;
    // Room for the size the file's status gave and one byte more, which
    // tells a file that grew since; the room grows while more comes, never
    // past the limit and one byte more.
    const std::size_t most = limit + 1;
    outcome.bytes.resize(size < limit ? static_cast<std::size_t>(size) + 1 : most);
    std::size_t done = 0;
    for (;;) {
        if (done == outcome.bytes.size()) {
            if (done == most) {
                break;
            }
            outcome.bytes.resize(done < most - done ? 2 * done : most);
        }
        std::size_t got = 0;
        if (const int error = read_at(descriptor, outcome.bytes.data() + done, outcome.bytes.size() - done, done, got);
            error != 0) {
            return failed(error);
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    if (done > limit) {
        return too_large(limit);
    }
    outcome.bytes.resize(done);
    outcome.read = true;
    return outcome;
}

}  // namespace qelini::os
