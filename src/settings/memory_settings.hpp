#pragma once

#include <string>

#include "settings/settings_sink.hpp"

namespace qelini {

// Records kept in memory, for running the whole dialogue without a file.
class MemorySettings : public SettingsSink {
public:
    void write_setting(std::string_view key, std::string_view value) override {
        text.append(key).append(1, ' ').append(value).append(1, '\n');
    }
    bool close(std::string&) override {
        closed = true;
        return true;
    }

    std::string text;
    bool closed = false;
};

}  // namespace qelini
