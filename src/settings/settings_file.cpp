#include "settings/settings_file.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

namespace qelini {

std::unique_ptr<SettingsFile> SettingsFile::create(const char* path, std::string& reason) {
    errno = 0;
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        reason = std::strerror(errno != 0 ? errno : EIO);
        return nullptr;
    }
    std::unique_ptr<SettingsFile> settings(new SettingsFile(file, path));
    // The buffer belongs to the object, which outlives every use of the stream.
    if (std::setvbuf(file, settings->buffer_, _IOFBF, buffer_size) != 0) {
        reason = "cannot set up the output buffer";
        std::string ignored;
        settings->close(ignored);
        return nullptr;
    }
    return settings;
}

SettingsFile::SettingsFile(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}

SettingsFile::~SettingsFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void SettingsFile::note_failure() {
    if (first_error_ == 0) {
        first_error_ = errno != 0 ? errno : EIO;
    }
}

void SettingsFile::write_setting(std::string_view key, std::string_view value) {
    if (file_ == nullptr) {
        return;
    }
    // The value is written as bytes, never used as a format.
    errno = 0;
    if (std::fwrite(key.data(), 1, key.size(), file_) != key.size() || std::fputc(' ', file_) == EOF ||
        std::fwrite(value.data(), 1, value.size(), file_) != value.size() ||
        std::fputc('\n', file_) == EOF) {
        note_failure();
    }
}

bool SettingsFile::close(std::string& reason) {
    if (file_ == nullptr) {
        return first_error_ == 0;
    }
    errno = 0;
    const bool failed_before = std::ferror(file_) != 0;
    if (std::fclose(file_) != 0 || failed_before) {
        note_failure();
    }
    file_ = nullptr;
    if (first_error_ != 0) {
        reason = std::strerror(first_error_);
        return false;
    }
    return true;
}

std::unique_ptr<SettingsFile> create_settings_file(std::string& reason) {
    return SettingsFile::create(SettingsFile::file_name, reason);
}

}  // namespace qelini
