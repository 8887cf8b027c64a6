#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "dialogue/console.hpp"

namespace qelini {

// What the command line asks for.
enum class Mode { dialogue, help, version, show, answers, set };

// A command line read by the one parser every mode goes through. The first
// argument names the mode ("--" alone: the dialogue, its options ended);
// after it, the first "--" ends the options. --show and --answers take one
// FILE, any other mode nothing. --set takes a KEY=VALUE, then more --set
// KEY=VALUE options, then one FILE.
struct CommandLine {
    Mode mode = Mode::dialogue;
    const char* file = nullptr;                 // --show, --answers, --set: the FILE named, none when left out
    std::vector<std::string_view> assignments;  // --set: each KEY=VALUE, as given
    // A refused command line: what is wrong with which argument; empty when
    // it is taken.
    std::string_view complaint;
    std::string_view argument;
};

// Reads the arguments after the program's name.
CommandLine read_command_line(std::span<const char* const> arguments);

// Whether the command line asks for the dialogue: no arguments, or "--"
// alone (it ends the options, and none was given).
bool starts_dialogue(int argc, const char* const* argv);

// Answers a command line that does not start the dialogue: --help and -h
// show the usage (status 0), --version the version, copyright and licence
// (status 0); either one that cannot be written says so on standard error
// (status 1). --show and --answers read a settings file back
// (settings_modes.hpp); --set changes one (set_settings.hpp). An unknown option, or an argument a mode does not
// take, is named on one line with a pointer to --help (status 2). None of
// them touches qel.ini.
int answer_arguments(int argc, const char* const* argv, Console& console);

}  // namespace qelini
