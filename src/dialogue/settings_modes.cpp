/*
 * Runs the modes that only read settings. run_settings_mode() settles the file names, reads each
 * file whole into memory, and hands the text to the showing, answering or differing code. The
 * result is printed and turned into an exit status. A file that cannot be read ends the run before
 * any result is made, and a failed write of the result takes precedence over the status the result
 * would have given.
 */
#include "dialogue/settings_modes.hpp"

#include <optional>
#include <string>

#include "dialogue/answers_for_settings.hpp"
#include "dialogue/answers_on_screen.hpp"
#include "dialogue/exit_status.hpp"
#include "dialogue/mode_output.hpp"
#include "dialogue/settings_diff.hpp"
#include "dialogue/show_json.hpp"
#include "dialogue/show_settings.hpp"
#include "settings/old_settings.hpp"
#include "settings/problem_text.hpp"
#include "settings/quoted.hpp"
#include "settings/settings_file.hpp"
#include "settings/settings_text.hpp"

namespace qelini {
namespace {

// The file's name in messages: standard input for "-", else as every name is
// shown.
std::string called(std::string_view name) { return name == "-" ? "standard input" : shown_name(name); }

// The bytes of the file `name`, read for reading only; none when it cannot
// be read, which is said. A lease is waited for as the dialogue's opening
// waits, with its notice.
std::optional<std::string> read_file(const std::string& name, Console& console) {
    os::ReadOutcome read = read_settings_file(
        name.c_str(), [&](long seconds) { console.say(lease_wait_text(called(name), seconds)); },
        os::ReadKinds::files_and_streams,
        [&] { console.say(called(name) + " is a FIFO that nothing has been written to yet; waiting for a writer"); });
    if (!read.read) {
        console.say("cannot read " + called(name) + ": " + problem_text(read.problem, name));
        return std::nullopt;
    }
    return std::move(read.bytes);
}

// `status` is what the result itself calls for, and it is returned only when the output was
// written. A diff that found differences but could not be printed therefore ends with
// exit_output_not_written, not exit_different.
int shown(Console& console, std::string_view text, std::string_view what, int status) {
    return show_output(console, text, what) ? status : exit_output_not_written;
}

int show_mode(const CommandLine& line, const std::string& text, const std::string& name, Console& console) {
    // The JSON gets the name as it was given, so "-" stays "-"; the text form gets the wording
    // used in messages.
    const ShownSettings shown_settings = line.json ? show_settings_json(text, name) : show_settings(text, called(name));
    return shown(console, shown_settings.text, "meaning of the settings",
                 shown_settings.run_shape ? exit_complete : exit_not_run_shape);
}

int answers_mode(const std::string& text, const std::string& name, Console& console) {
    // It is all or nothing: when one line has no answer, no answers are printed, and the message
    // names that line instead.
    const SettingsAnswers answers = answers_for_settings(text);
    if (!answers.made) {
        console.say(called(name) + ", line " + std::to_string(answers.line) + ": " + answers.reason +
                    "; no answers are made (qelini --show lists what differs from what a run writes)");
        return exit_not_run_shape;
    }
    return print_answers(console, answers.answers) ? exit_complete : exit_output_not_written;
}

}  // namespace

int run_settings_mode(const CommandLine& line, Console& console) {
    const std::string settings_name = SettingsFile::file_name;
    if (line.mode == Mode::diff) {
        // The two names fall back separately. With one name given, that file is the old side and
        // is compared with the settings file of the current directory; with none, the old settings
        // file is compared with the current one.
        const std::string old_name = line.file != nullptr ? line.file : old_settings_name(settings_name);
        const std::string new_name = line.second_file != nullptr ? line.second_file : settings_name;
        const std::optional<std::string> old_text = read_file(old_name, console);
        if (!old_text) {
            return exit_settings_failed;
        }
        // Read only after the old file was read, so a failure there is the only one reported and
        // the new file is left unopened.
        const std::optional<std::string> new_text = read_file(new_name, console);
        if (!new_text) {
            return exit_settings_failed;
        }
        const SettingsDiff diff = diff_settings(*old_text, *new_text, called(old_name), called(new_name));
        return shown(console, diff.text, "differences", diff.same ? exit_same : exit_different);
    }
    const std::string name = line.file != nullptr ? line.file : settings_name;
    const std::optional<std::string> text = read_file(name, console);
    if (!text) {
        return exit_settings_failed;
    }
    // Every mode other than diff and show ends up in answers_mode(), so a new mode that reaches
    // this function needs its own branch before this line.
    return line.mode == Mode::show ? show_mode(line, *text, name, console) : answers_mode(*text, name, console);
}

}  // namespace qelini
