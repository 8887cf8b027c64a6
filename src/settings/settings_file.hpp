#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "settings/settings_destination.hpp"
#include "settings/settings_sink.hpp"
#include "system/settings_opening.hpp"

namespace qelini {

// The settings file, open on a descriptor. Records are collected in a
// 4096-byte block that is written out when full and at the close, never
// flushed per record, so a run stopped from outside loses only the last,
// unfinished block. The first block write that fails ends the output, and a
// regular file is cut back, through the descriptor, to the end of the last
// record that the writes reported whole; at the close it is cut to what the
// run wrote, so that nobody else's bytes follow the records.
class SettingsFile final : public SettingsSink {
public:
    static constexpr const char* file_name = "qel.ini";
    static constexpr std::size_t block_size = 4096;

    // With a `checked` name, the close also cuts a regular file to what the
    // run wrote and checks that this name still leads to the file, by the
    // rules it was opened by. The messages name
    // the file as in `directory` (as shown) when one is given.
    explicit SettingsFile(int descriptor, os::SettingsName checked = {}, std::string directory = "");
    ~SettingsFile() override;
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    void write_setting(std::string_view key, std::string_view value) override;
    bool close(std::string& reason) override;

    // Where the settings before the run are, as the stop line says it: while
    // a block is written, and once the file ends inside a record, the line
    // says that its last line may be cut. Without it the line is left alone.
    void set_whereabouts(std::string whereabouts) { whereabouts_ = std::move(whereabouts); }

private:
    void append(std::string_view bytes, std::string_view key);
    // Writes the block out: 0, or the errno of the failure, after which the
    // file has been cut back; `cut_back` then says what the message adds.
    int write_block(std::string& cut_back);
    void set_stop_line(bool last_line_may_be_cut) const;
    // The problem as the messages show it: with the directory where it names one.
    os::FileProblem with_directory(os::FileProblem problem) const;

    int descriptor_;
    os::SettingsName checked_;
    std::string directory_;
    std::string shown_name_;
    std::string block_;                            // grows to the block's size only as records fill it
    unsigned long long written_ = 0;               // bytes already in the file
    unsigned long long last_whole_ = 0;            // the end of the last record written out whole
    std::vector<unsigned long long> record_ends_;  // the ends of the records in the block, in the file
    int error_ = 0;                                // errno of the failed write, 0 if none
    std::string whereabouts_;
};

// How the opening tells the admin something while it is still going on (a
// wait for another program): console.say in a real run.
using OpeningNotice = std::function<void(const std::string& message)>;

// What the admin is told before a wait for another program's lease on the
// file `name` (as shown), at most `seconds` long (-1: unknown).
std::string lease_wait_text(const std::string& name, long seconds);

// What a stop says before the opening has changed the file `name` (qel.ini,
// or --set's FILE) in `directory` (the current directory, as shown).
std::string unchanged_stop_line(const std::string& name, const std::string& directory);

// Creates qel.ini in the current directory, or empties it once its bytes are
// kept, by the rules of the file's opening. `directory` is the current one
// as shown, when the caller has it already.
SettingsDestination create_settings_file(const OpeningNotice& notice = nullptr, std::string directory = {});

}  // namespace qelini
