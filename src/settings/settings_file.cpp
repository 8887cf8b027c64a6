#include "settings/settings_file.hpp"

#include <cerrno>
#include <cstring>

#include "settings/directory_shown.hpp"
#include "settings/old_settings.hpp"
#include "settings/problem_text.hpp"
#include "system/descriptors.hpp"
#include "system/signals.hpp"

namespace qelini {

SettingsFile::SettingsFile(int descriptor, std::string checked_name, std::string shown_name)
    : descriptor_(descriptor), checked_name_(std::move(checked_name)), shown_name_(std::move(shown_name)) {}

SettingsFile::~SettingsFile() {
    if (descriptor_ >= 0) {
        os::close_descriptor(descriptor_);
    }
}

void SettingsFile::append(std::string_view bytes, std::string_view key) {
    while (!bytes.empty()) {
        const std::size_t room = block_size - used_;
        const std::size_t taken = bytes.size() < room ? bytes.size() : room;
        std::memcpy(block_ + used_, bytes.data(), taken);
        used_ += taken;
        bytes.remove_prefix(taken);
        if (used_ == block_size) {
            error_ = os::write_all(descriptor_, block_, used_);
            if (error_ != 0) {
                throw SettingsWriteFailed("writing " + shown_name_ + " failed at the " + std::string(key) +
                                          " record (the block of " + std::to_string(block_size) + " bytes from byte " +
                                          std::to_string(written_) + "): " + os::error_text(error_));
            }
            written_ += used_;
            used_ = 0;
        }
    }
}

void SettingsFile::write_setting(std::string_view key, std::string_view value) {
    if (descriptor_ < 0 || error_ != 0) {
        throw SettingsWriteFailed("qel.ini is no longer open for writing");
    }
    // The value is copied as bytes, never used as a format.
    append(key, key);
    append(" ", key);
    append(value, key);
    append(os::line_end, key);
}

bool SettingsFile::close(std::string& reason) {
    if (descriptor_ < 0) {
        reason = "qel.ini was already closed";
        return false;
    }
    if (error_ == 0 && used_ > 0) {
        error_ = os::write_all(descriptor_, block_, used_);
        used_ = 0;
    }
    const os::FileProblem lost =
        !checked_name_.empty() && error_ == 0 ? os::check_still_named(descriptor_, checked_name_) : os::FileProblem{};
    const int closed = os::close_descriptor(descriptor_);
    descriptor_ = -1;
    if (error_ == 0) {
        error_ = closed;
    }
    if (error_ != 0) {
        reason = os::error_text(error_);
        return false;
    }
    if (lost) {
        reason = problem_text(lost, checked_name_);
        return false;
    }
    return true;
}

namespace {

std::string lease_wait_text(const std::string& name, long seconds) {
    return name + " is held by another program (a lease); waiting for it to let go, " +
           (seconds >= 0 ? "at most " + std::to_string(seconds) + " seconds" : "as long as the system allows");
}

// The stop line once the file is emptied or new: what was written is there.
std::string written_stop_line(const std::string& whereabouts) {
    return "qelini: stopped; qel.ini holds only the answers written before the stop; " + whereabouts + "\n";
}

// The emptying may wait long (a slow disk, a network mount), so its line is
// true before and after it. Like every stop line it names the directory once
// (in the whereabouts), however long its name.
int empty(const os::OpenedSettingsFile& opened, const std::string& whereabouts) {
    if (whereabouts.empty()) {
        return os::empty_settings_file(opened);
    }
    os::set_stop_line("qelini: stopped; qel.ini may already be empty; " + whereabouts + "\n");
    const int error = os::empty_settings_file(opened);
    if (error == 0) {
        os::set_stop_line(written_stop_line(whereabouts));
    }
    return error;
}

}  // namespace

SettingsDestination create_settings_file(const OpeningNotice& notice) {
    const std::string name = SettingsFile::file_name;
    const std::string directory = current_directory_shown();
    const std::string shown = name + " in " + directory;
    const std::string unchanged = "qelini: stopped before " + shown + " was changed; it is as it was\n";
    os::set_stop_line(unchanged);
    os::LeaseWaitNotice lease_wait;
    if (notice) {
        lease_wait = [&](long seconds) { notice(lease_wait_text(shown, seconds)); };
    }
    const OldSettingsFinding no_earlier{
        .kind = OldSettingsFinding::Kind::no_earlier_file, .name = name, .directory = directory};
    os::OpenedSettingsFile opened = os::open_settings_file(
        name, lease_wait, {.created = written_stop_line(old_settings_text(no_earlier)), .unchanged = unchanged});
    SettingsDestination destination;
    destination.shown_name = shown;
    std::string refusal;
    if (opened.problem) {
        refusal = problem_text(opened.problem, name);
    } else {
        KeptSettings kept = keep_old_settings(opened, directory, notice);
        destination.notes = std::move(kept.notes);
        destination.whereabouts = std::move(kept.whereabouts);
        if (!kept.refusal.empty()) {
            refusal = std::move(kept.refusal);
        } else if (const int error = empty(opened, destination.whereabouts); error != 0) {
            refusal = failure_text(error);
        }
    }
    if (!refusal.empty()) {
        os::remove_created_settings_file(opened);
        destination.refusal = std::move(refusal);
        return destination;
    }
    os::set_stop_line(destination.whereabouts.empty() ? "" : written_stop_line(destination.whereabouts));
    destination.sink = std::make_unique<SettingsFile>(opened.file.release(), opened.name, shown);
    return destination;
}

}  // namespace qelini
