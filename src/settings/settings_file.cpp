#include "settings/settings_file.hpp"

#include <cerrno>

#include "settings/directory_shown.hpp"
#include "settings/old_settings.hpp"
#include "settings/problem_text.hpp"
#include "system/descriptors.hpp"
#include "system/signals.hpp"

namespace qelini {
namespace {

// The stop line once the file is emptied or new: what was written is there,
// and its last line may be cut while a block is written or when one ended
// inside a record.
std::string written_stop_line(const std::string& whereabouts, bool last_line_may_be_cut = false) {
    return std::string("qelini: stopped; qel.ini holds only the answers written before the stop") +
           (last_line_may_be_cut ? ", and its last line may be cut; " : "; ") + whereabouts + "\n";
}

}  // namespace

SettingsFile::SettingsFile(int descriptor, os::SettingsName checked, std::string directory)
    : descriptor_(descriptor),
      checked_(std::move(checked)),
      directory_(std::move(directory)),
      shown_name_(directory_.empty() ? file_name : std::string(file_name) + " in " + directory_) {
    record_ends_.reserve(16);  // a run's records, without growing one by one
}

SettingsFile::~SettingsFile() {
    if (descriptor_ >= 0) {
        os::close_descriptor(descriptor_);
    }
}

os::FileProblem SettingsFile::with_directory(os::FileProblem problem) const {
    if (names_directory(problem.kind)) {
        problem.directory = directory_.empty() ? "the current directory" : directory_;
    }
    return problem;
}

void SettingsFile::set_stop_line(bool last_line_may_be_cut) const {
    if (!whereabouts_.empty()) {
        os::set_stop_line(written_stop_line(whereabouts_, last_line_may_be_cut));
    }
}

int SettingsFile::write_block(std::string& cut_back) {
    // A stop while the block is written, or before a failed one is cut
    // back, may find the file ending inside a record.
    set_stop_line(true);
    std::size_t done = 0;
    const int error = os::write_all(descriptor_, block_.data(), block_.size(), done);
    if (error == 0) {
        written_ += block_.size();
        block_.clear();
        if (!record_ends_.empty()) {
            last_whole_ = record_ends_.back();
        }
        record_ends_.clear();
        set_stop_line(last_whole_ != written_);
        return 0;
    }
    unsigned long long whole = last_whole_;
    for (const unsigned long long end : record_ends_) {
        if (end <= written_ + done) {
            whole = end;
        }
    }
    if (const int cut = os::cut_settings_file(descriptor_, whole); cut != 0) {
        cut_back =
            "; it may end in a cut line (it could not be cut back to its last whole line: " + os::error_text(cut) + ")";
    } else {
        set_stop_line(false);
    }
    return error;
}

void SettingsFile::append(std::string_view bytes, std::string_view key) {
    while (!bytes.empty()) {
        const std::size_t room = block_size - block_.size();
        const std::size_t taken = bytes.size() < room ? bytes.size() : room;
        block_.append(bytes.data(), taken);
        bytes.remove_prefix(taken);
        if (block_.size() == block_size) {
            std::string cut_back;
            error_ = write_block(cut_back);
            if (error_ != 0) {
                throw SettingsWriteFailed("writing " + shown_name_ + " failed at the " + std::string(key) +
                                          " record (the block of " + std::to_string(block_size) + " bytes from byte " +
                                          std::to_string(written_) + "): " + os::error_text(error_) + cut_back);
            }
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
    record_ends_.push_back(written_ + block_.size());
}

bool SettingsFile::close(std::string& reason) {
    if (descriptor_ < 0) {
        reason = shown_name_ + " was not written completely: qel.ini was already closed";
        return false;
    }
    std::string cut_back;
    if (error_ == 0 && !block_.empty()) {
        error_ = write_block(cut_back);
    }
    const os::FileProblem lost = !checked_.name.empty() && error_ == 0
                                     ? os::check_still_named(descriptor_, checked_, written_)
                                     : os::FileProblem{};
    using Kind = os::FileProblem::Kind;
    const bool unchecked = lost.kind == Kind::unchecked_name || lost.kind == Kind::unchecked_link;
    if (lost && !unchecked && !whereabouts_.empty()) {
        // From now on a stop says what the check found.
        os::set_stop_line("qelini: stopped; " + problem_text(with_directory(lost), checked_.name) + "; " +
                          whereabouts_ + "\n");
    }
    const int closed = os::close_descriptor(descriptor_);
    descriptor_ = -1;
    if (error_ == 0 && closed != 0) {
        error_ = closed;
        cut_back = "; it may end in a cut line";
    }
    if (error_ != 0) {
        reason = shown_name_ + " was not written completely: " + os::error_text(error_) + cut_back;
        return false;
    }
    if (!lost) {
        return true;
    }
    // Every record was written and the file closed cleanly: what is wrong is
    // the name, or only its check could not be made (a note, status 0).
    reason = shown_name_ + " was written and closed, but " + problem_text(with_directory(lost), checked_.name);
    return unchecked;
}

std::string lease_wait_text(const std::string& name, long seconds) {
    return name + " is held by another program (a lease); waiting for it to let go, " +
           // The system ends a lease after its break time, give or take a
           // second: the wait may last a little longer.
           (seconds >= 0 ? "about " + std::to_string(seconds) + " seconds at most" : "as long as the system allows");
}

namespace {

// The emptying may wait long (a slow disk, a network mount), so its line is
// true before and after it. Like every stop line it names the directory in
// the whereabouts (twice at most: the partial copy and the complete one),
// and comes whole however long its name.
int empty(const os::OpenedSettingsFile& opened, const std::string& whereabouts) {
    if (whereabouts.empty()) {
        return os::empty_settings_file(opened);
    }
    os::set_stop_line("qelini: stopped; qel.ini may already be empty; " + whereabouts + "\n");
    return os::empty_settings_file(opened);
}

}  // namespace

std::string unchanged_stop_line(const std::string& name, const std::string& directory) {
    return "qelini: " +
           old_settings_text({.kind = OldSettingsFinding::Kind::unchanged, .name = name, .directory = directory}) +
           "\n";
}

SettingsDestination create_settings_file(const OpeningNotice& notice, std::string directory) {
    const std::string name = SettingsFile::file_name;
    if (directory.empty()) {
        directory = current_directory_shown();
    }
    const std::string shown = name + " in " + directory;
    const std::string unchanged = unchanged_stop_line(name, directory);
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
        refusal = problem_text(opened.problem, name) + created_left_text(opened.created_left, name);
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
        refusal += created_left_text(os::remove_created_settings_file(opened), name);
        destination.refusal = std::move(refusal);
        return destination;
    }
    if (!destination.whereabouts.empty()) {
        os::set_stop_line(written_stop_line(destination.whereabouts));
    } else {
        // A FIFO or a device: no bytes of its own to keep, none emptied.
        os::set_stop_line("qelini: stopped; " + shown +
                          " is not a regular file, so nothing was kept or emptied; the answers given before the stop "
                          "went to it\n");
    }
    auto file = std::make_unique<SettingsFile>(
        opened.file.release(), os::SettingsName{std::move(opened.directory), opened.name, opened.through_link},
        directory);
    file->set_whereabouts(destination.whereabouts);
    destination.sink = std::move(file);
    return destination;
}

}  // namespace qelini
