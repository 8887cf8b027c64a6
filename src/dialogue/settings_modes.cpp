#include "dialogue/settings_modes.hpp"

#include <string>

#include "dialogue/answers_for_settings.hpp"
#include "dialogue/exit_status.hpp"
#include "dialogue/mode_output.hpp"
#include "dialogue/show_settings.hpp"
#include "settings/problem_text.hpp"
#include "settings/quoted.hpp"
#include "settings/settings_file.hpp"
#include "settings/settings_text.hpp"

namespace qelini {
namespace {

constexpr int exit_not_run_shape = 1;

// The file's name in messages: standard input for "-", else as every name is
// shown.
std::string called(std::string_view name) { return name == "-" ? "standard input" : shown_name(name); }

}  // namespace

int run_settings_mode(const CommandLine& line, Console& console) {
    const char* name = line.file != nullptr ? line.file : SettingsFile::file_name;
    // A lease is waited for as the dialogue's opening waits, with its notice.
    const os::ReadOutcome read =
        read_settings_file(name, [&](long seconds) { console.say(lease_wait_text(called(name), seconds)); });
    if (!read.read) {
        console.say("cannot read " + called(name) + ": " + problem_text(read.problem, name));
        return exit_settings_failed;
    }
    if (line.mode == Mode::show) {
        const ShownSettings shown = show_settings(read.bytes, called(name));
        const int status = show_output(console, shown.text, "meaning of the settings");
        return status != exit_complete ? status : shown.run_shape ? exit_complete : exit_not_run_shape;
    }
    const SettingsAnswers answers = answers_for_settings(read.bytes);
    if (!answers.made) {
        console.say(called(name) + ", line " + std::to_string(answers.line) + ": " + answers.reason +
                    "; no answers are made (qelini --show lists what differs from what a run writes)");
        return exit_not_run_shape;
    }
    return show_output(console, answers.answers, "answers");
}

}  // namespace qelini
