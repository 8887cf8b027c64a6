#pragma once

#include <string>

#include "settings/settings_sink.hpp"

namespace qelini {

// Records appended to a string the caller keeps, for running the whole
// dialogue without a file (tests, fuzzing).
class MemorySettings : public SettingsSink {
public:
    explicit MemorySettings(std::string& text) : text_(text) {}

    void write_setting(std::string_view key, std::string_view value) override {
        text_.append(key).append(1, ' ').append(value).append(1, '\n');
    }
    bool close(std::string&) override { return true; }

private:
    std::string& text_;
};

}  // namespace qelini
