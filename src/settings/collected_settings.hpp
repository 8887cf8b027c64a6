#pragma once

#include <string>

#include "settings/settings_sink.hpp"

namespace qelini {

// The records of a dialogue kept in memory, for showing rather than
// writing: each "key value" and a line feed, so that standard output's own
// line ends make them the lines the settings file would hold.
class CollectedSettings final : public SettingsSink {
public:
    void write_setting(std::string_view key, std::string_view value) override {
        text_.append(key).append(1, ' ').append(value).append(1, '\n');
    }
    bool close(std::string& /*reason*/) override { return true; }

    const std::string& text() const { return text_; }

private:
    std::string text_;
};

}  // namespace qelini
