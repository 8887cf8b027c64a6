#include "dialogue/settings_modes.hpp"

#include <string>

#include "dialogue/answers_for_settings.hpp"
#include "dialogue/exit_status.hpp"
#include "dialogue/show_settings.hpp"
#include "settings/problem_text.hpp"
#include "settings/quoted.hpp"
#include "settings/settings_file.hpp"
#include "settings/settings_text.hpp"

namespace qelini {
namespace {

constexpr int exit_not_run_shape = 1;

int refuse(Console& console, std::string_view complaint, std::string_view argument) {
    console.say(std::string(complaint) + " " + quoted(argument, '\'') + "\nTry 'qelini --help'.");
    return exit_usage;
}

// The file's name in messages: standard input for "-", quoted when it has
// bytes that a terminal would not show as they are.
std::string called(std::string_view name) {
    if (name == "-") {
        return "standard input";
    }
    for (const char c : name) {
        if (c <= ' ' || c >= 0x7f || c == '\'' || c == '\\') {
            return quoted(name, '\'');
        }
    }
    return std::string(name);
}

int finish_output(Console& console, std::string_view what) {
    if (const int error = console.flush(); error != 0) {
        console.say("cannot write the " + std::string(what) + ": " + os::error_text(error));
        return exit_output_failed;
    }
    return exit_complete;
}

}  // namespace

bool is_settings_mode(std::string_view option) { return option == "--show" || option == "--answers"; }

int run_settings_mode(int argc, const char* const* argv, Console& console) {
    const std::string_view mode = argv[1];
    const char* name = nullptr;
    bool options_ended = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!options_ended && argument == "--") {
            options_ended = true;
        } else if (!options_ended && argument.size() > 1 && argument.front() == '-') {
            return refuse(console, "unknown argument", argument);
        } else if (name != nullptr) {
            return refuse(console, "unexpected argument", argument);
        } else {
            name = argv[i];
        }
    }
    if (name == nullptr) {
        name = SettingsFile::file_name;
    }
    const os::ReadOutcome read = read_settings_file(name);
    if (!read.read) {
        console.say("cannot read " + called(name) + ": " + problem_text(read.problem, name));
        return exit_settings_failed;
    }
    if (mode == "--show") {
        const ShownSettings shown = show_settings(read.bytes, called(name));
        console.show(shown.text);
        const int status = finish_output(console, "meaning of the settings");
        return status != exit_complete ? status : shown.run_shape ? exit_complete : exit_not_run_shape;
    }
    const SettingsAnswers answers = answers_for_settings(read.bytes);
    if (!answers.made) {
        console.say(called(name) + ", line " + std::to_string(answers.line) + ": " + answers.reason +
                    "; no answers are made (qelini --show lists what differs from what a run writes)");
        return exit_not_run_shape;
    }
    console.show(answers.answers);
    return finish_output(console, "answers");
}

}  // namespace qelini
