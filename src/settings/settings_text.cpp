#include "settings/settings_text.hpp"

#include "settings/limits.hpp"

namespace qelini {

os::ReadOutcome read_settings_file(const char* name, const os::LeaseWaitNotice& lease_wait, os::ReadKinds kinds,
                                   const os::WriterWaitNotice& writer_wait) {
    return os::read_settings_text(name, settings_size_limit, lease_wait, kinds, writer_wait);
}

os::ReadOutcome read_opened_settings_file(const os::OpenedSettingsFile& opened) {
    // The opening holds the file for writing only: an open for reading and
    // writing would need a read permission the run may lack, and would not
    // fail on a FIFO that nobody reads. So the bytes are read through a
    // descriptor of their own, of the very file the run holds.
    os::UniqueDescriptor reader;
    if (const int error = os::open_opened_for_reading(opened, reader); error != 0) {
        os::ReadOutcome outcome;
        outcome.problem = os::problem(os::FileProblem::Kind::call_failed, error);
        return outcome;
    }
    return os::read_file_text(reader.get(), settings_size_limit, opened.facts.size);
}

os::ReadOutcome read_file_beside(const os::Directory& directory, const std::string& name) {
    os::ReadOutcome outcome;
    os::FileFacts facts{};
    if (const int error = os::facts_at(directory, name, facts); error != 0) {
        outcome.problem = os::problem(os::FileProblem::Kind::call_failed, error);
        return outcome;
    }
    if (!facts.regular) {
        outcome.problem = os::problem(os::FileProblem::Kind::read_not_regular);
        return outcome;
    }
    if (facts.size > settings_size_limit) {
        outcome.problem = os::problem(os::FileProblem::Kind::too_large);
        return outcome;
    }
    os::UniqueDescriptor reader;
    if (const int error = os::open_for_reading(directory, name, facts, reader); error != 0) {
        outcome.problem = os::problem(os::FileProblem::Kind::call_failed, error);
        return outcome;
    }
    return os::read_file_text(reader.get(), settings_size_limit, facts.size);
}

}  // namespace qelini
