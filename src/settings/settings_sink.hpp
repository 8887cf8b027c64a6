#pragma once

#include <string_view>

namespace qelini {

// Where the dialogue's records go: the settings file in a real run, memory in
// tests and the fuzzer.
class SettingsSink {
public:
    virtual ~SettingsSink() = default;

    // Appends one record: the key, one space, the value, a line end.
    virtual void write_setting(std::string_view key, std::string_view value) = 0;

    // Ends the output. Returns false when any record did not reach its
    // destination, with `reason` describing why.
    virtual bool close(std::string& reason) = 0;
};

}  // namespace qelini
