#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "settings/settings_sink.hpp"

namespace qelini {

// The settings file: opened for writing in text mode (created, or emptied at
// once), records collected in a 4096-byte buffer that is written out when
// full and at the close, never flushed per record.
class SettingsFile final : public SettingsSink {
public:
    static constexpr const char* file_name = "qel.ini";
    static constexpr std::size_t buffer_size = 4096;

    // Opens `path`; on failure returns null and sets `reason` to the system's
    // explanation.
    static std::unique_ptr<SettingsFile> create(const char* path, std::string& reason);

    ~SettingsFile() override;
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    void write_setting(std::string_view key, std::string_view value) override;
    bool close(std::string& reason) override;

private:
    SettingsFile(std::FILE* file, std::string path);
    void note_failure();

    std::FILE* file_;
    std::string path_;
    char buffer_[buffer_size];
    int first_error_ = 0;  // errno of the first failed write, 0 if none
};

// Creates (or empties) qel.ini in the current directory.
std::unique_ptr<SettingsFile> create_settings_file(std::string& reason);

}  // namespace qelini
