#include "settings/old_settings.hpp"

#include <cerrno>

#include "settings/problem_text.hpp"
#include "system/descriptors.hpp"

namespace qelini {
namespace {

constexpr unsigned name_attempts = 100;  // names of the run's own taken by others

// Copies every byte of `from` into `to`; 0 or the errno of the failure.
int copy_bytes(int from, int to) {
    char bytes[65536];
    for (unsigned long long at = 0;;) {
        std::size_t got = 0;
        if (const int error = os::read_at(from, bytes, sizeof bytes, at, got); error != 0) {
            return error;
        }
        if (got == 0) {
            return 0;
        }
        if (const int error = os::write_all(to, bytes, got, os::write); error != 0) {
            return error;
        }
        at += got;
    }
}

}  // namespace

std::string old_settings_name(const std::string& name) { return name + ".old"; }

std::string keep_old_settings(const os::OpenedSettingsFile& opened) {
    if (!opened.facts.regular || opened.facts.size == 0) {
        return "";
    }
    const std::string kept = old_settings_name(opened.name);
    const std::string failed = "the old settings could not be kept in " + kept + ": ";
    os::FileFacts earlier{};
    if (os::facts_at(opened.directory, kept, earlier) == 0 && os::same_file(earlier, opened.facts)) {
        return failed + opened.name + " is that file itself; it is emptied all the same";
    }
    os::UniqueDescriptor reader;
    if (const int error = os::open_for_reading(opened.file.get(), opened.directory, opened.name, reader); error != 0) {
        return failed + "it cannot be read (" + failure_text(error) + "); it is emptied all the same";
    }
    std::string temporary;
    os::UniqueDescriptor copy;
    int error = 0;
    for (unsigned attempt = 0; attempt < name_attempts; ++attempt) {
        // A name of the run's own, hidden beside the others.
        temporary = "." + kept + "." + std::to_string(os::process_id()) + "." + std::to_string(attempt);
        error = os::create_new_file(opened.directory, temporary, copy);
        if (error != EEXIST) {
            break;
        }
    }
    if (error != 0) {
        return failed + failure_text(error) + "; " + opened.name + " is emptied all the same";
    }
    error = copy_bytes(reader.get(), copy.get());
    if (error == 0) {
        error = os::give_owner_and_mode(copy.get(), opened.facts);
    }
    if (error == 0) {
        error = os::sync_file(copy.get());
    }
    if (error == 0) {
        error = os::close_file(copy);
    }
    if (error == 0) {
        error = os::rename_replacing(opened.directory, temporary, kept);
    }
    if (error != 0) {
        copy.reset(-1);
        os::remove_name(opened.directory, temporary);
        return failed + failure_text(error) + "; " + opened.name + " is emptied all the same";
    }
    return "the old settings were kept in " + kept + " (mv " + kept + " " + opened.name + " brings them back)";
}

}  // namespace qelini
