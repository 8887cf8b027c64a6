#include "settings/settings_file.hpp"

#include <cerrno>
#include <cstring>

namespace qelini {

SettingsFile::SettingsFile(int descriptor, os::WriteCall write, os::CloseCall close, const char* checked_name)
    : descriptor_(descriptor), write_(write), close_(close), checked_name_(checked_name) {}

SettingsFile::~SettingsFile() {
    if (descriptor_ >= 0) {
        os::close_descriptor(descriptor_, close_);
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
            error_ = os::write_all(descriptor_, block_, used_, write_);
            if (error_ != 0) {
                throw SettingsWriteFailed("writing qel.ini failed at the " + std::string(key) +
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
        error_ = os::write_all(descriptor_, block_, used_, write_);
        used_ = 0;
    }
    std::string lost =
        checked_name_ != nullptr && error_ == 0 ? os::settings_file_lost(descriptor_, checked_name_) : "";
    const int closed = os::close_descriptor(descriptor_, close_);
    descriptor_ = -1;
    if (error_ == 0) {
        error_ = closed;
    }
    if (error_ != 0) {
        reason = os::error_text(error_);
        return false;
    }
    if (!lost.empty()) {
        reason = lost;
        return false;
    }
    return true;
}

SettingsOpening create_settings_file() {
    os::OpenedSettings opened = os::open_settings_file(SettingsFile::file_name);
    SettingsOpening opening;
    opening.reason = std::move(opened.reason);
    opening.notes = std::move(opened.notes);
    if (opened.descriptor >= 0) {
        opening.sink = std::make_unique<SettingsFile>(opened.descriptor, os::write, os::close, SettingsFile::file_name);
    }
    return opening;
}

}  // namespace qelini
