#include "dialogue/check_answers.hpp"

#include <memory>
#include <string>

#include "dialogue/console.hpp"
#include "dialogue/driver.hpp"
#include "dialogue/exit_status.hpp"
#include "settings/collected_settings.hpp"
#include "system/descriptors.hpp"

namespace qelini {
namespace {

// The dialogue's own text is not part of what --check reports.
class DroppedText final : public ByteSink {
public:
    int write(std::string_view /*bytes*/) override { return 0; }
};

// Standard error, remembering whether anything was said: every line the
// dialogue says there is a note on the answers or the end of the input.
class NotedErrors final : public ByteSink {
public:
    explicit NotedErrors(ByteSink& errors) : errors_(errors) {}
    int write(std::string_view bytes) override {
        noted_ = noted_ || !bytes.empty();
        return errors_.write(bytes);
    }
    bool noted() const { return noted_; }

private:
    ByteSink& errors_;
    bool noted_ = false;
};

// The destination the driver owns for the run, handing the records on to
// the collection that outlives it.
class RecordsHandedOn final : public SettingsSink {
public:
    explicit RecordsHandedOn(SettingsSink& records) : records_(records) {}
    void write_setting(std::string_view key, std::string_view value) override { records_.write_setting(key, value); }
    bool close(std::string& reason) override { return records_.close(reason); }

private:
    SettingsSink& records_;
};

}  // namespace

int check_answers(ByteSource& input, ByteSink& output, ByteSink& errors) {
    DroppedText dropped;
    NotedErrors noted(errors);
    Console console(input, dropped, noted);
    CollectedSettings records;
    int status = run_program(console, [&records] {
        SettingsDestination destination;
        destination.sink = std::make_unique<RecordsHandedOn>(records);
        destination.is_settings_file = false;
        return destination;
    });
    console.flush();
    if (status == exit_complete && noted.noted()) {
        status = exit_answers_noted;
    }
    if (const int error = output.write(records.text()); error != 0) {
        console.say("cannot write the settings to standard output: " + os::error_text(error));
        return exit_output_not_written;
    }
    return status;
}

}  // namespace qelini
