#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace qelini {

// Thrown by a record write when the destination refused it: nothing after
// it can be kept, so the dialogue must stop.
struct SettingsWriteFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where the dialogue's records go: the settings file in a real run, or
// memory.
class SettingsSink {
public:
    virtual ~SettingsSink() = default;

    // Appends one record: the key, one space, the value, a line end. Throws
    // SettingsWriteFailed when the destination refuses it.
    virtual void write_setting(std::string_view key, std::string_view value) = 0;

    // Ends the output. Returns false when any record did not reach its
    // destination, or its name no longer leads to it; true when they all
    // did. `reason` is then empty, or the whole sentence the admin is told:
    // why it failed, or what could not be checked.
    virtual bool close(std::string& reason) = 0;
};

}  // namespace qelini
