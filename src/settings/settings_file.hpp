#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "settings/settings_sink.hpp"

namespace qelini {

// The settings file, open on a descriptor. Records are collected in a
// 4096-byte block that is written out when full and at the close, never
// flushed per record, so a run stopped from outside loses only the last,
// unfinished block. The first block write that fails ends the output.
class SettingsFile final : public SettingsSink {
public:
    static constexpr const char* file_name = "qel.ini";
    static constexpr std::size_t block_size = 4096;

    // How a block reaches the descriptor: write(2) in a real run; tests and
    // the fuzzer put failures in here. Returns the bytes written, or -1 with
    // errno set.
    using BlockWrite = long (*)(int descriptor, const char* bytes, std::size_t size);
    static long system_write(int descriptor, const char* bytes, std::size_t size);

    explicit SettingsFile(int descriptor, BlockWrite block_write = system_write);
    ~SettingsFile() override;
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    void write_setting(std::string_view key, std::string_view value) override;
    bool close(std::string& reason) override;

private:
    void append(std::string_view bytes, std::string_view key);
    // Writes the `used_` bytes of the block; false, with errno, on failure.
    bool write_block();

    int descriptor_;
    BlockWrite block_write_;
    char block_[block_size];
    std::size_t used_ = 0;
    unsigned long long written_ = 0;  // bytes already in the file
    int error_ = 0;                   // errno of the failed write, 0 if none
};

// Creates qel.ini in the current directory, or empties it, by the rules of
// the file's opening (see settings_opening.hpp). Returns null with `reason`
// when it cannot be opened safely.
std::unique_ptr<SettingsSink> create_settings_file(std::string& reason);

}  // namespace qelini
