#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "dialogue/console.hpp"

namespace qelini {

// What the command line asks for.
enum class Mode { dialogue, check, help, version, show, answers, diff, set };

// A command line read by the one parser every mode goes through. The first
// argument names the mode ("--" alone: the dialogue, its options ended);
// after it, the first "--" ends the options. --show takes the option --json
// and one FILE, --answers one FILE, --diff an OLD and a NEW file (standard
// input, "-", for one of them at most), --set a KEY=VALUE, then more --set
// KEY=VALUE options and one FILE; any other mode nothing.
struct CommandLine {
    Mode mode = Mode::dialogue;
    const char* file = nullptr;                 // the FILE, or --diff's OLD; none when left out
    const char* second_file = nullptr;          // --diff's NEW; none when left out
    bool json = false;                          // --show --json
    std::vector<std::string_view> assignments;  // --set: each KEY=VALUE, as given
    // A refused command line: what is wrong with which argument, and why
    // when the complaint alone does not say; empty when it is taken.
    std::string_view complaint;
    std::string_view argument;
    std::string_view reason;
};

// Reads the arguments after the program's name.
CommandLine read_command_line(std::span<const char* const> arguments);

// Whether the command line asks for the dialogue: no arguments, or "--"
// alone (it ends the options, and none was given).
bool starts_dialogue(int argc, const char* const* argv);

// Whether the command line asks for --check: the dialogue on standard input
// with its console text dropped and the records on standard output.
bool starts_check(int argc, const char* const* argv);

// The FILE a --set command line changes when it names one; none otherwise
// (the dialogue's qel.ini, or no file changed at all).
const char* file_to_set(int argc, const char* const* argv);

// Answers a command line that does not start the dialogue: --help and -h
// show the usage (status 0), --version the version, copyright and licence
// (status 0); either one that cannot be written says so on standard error
// (status 1). --show, --answers and --diff read settings files back
// (settings_modes.hpp); --set changes one (set_settings.hpp). An unknown option, or an argument a mode does not
// take, is named on one line with a pointer to --help (status 2). None of
// them touches qel.ini.
int answer_arguments(int argc, const char* const* argv, Console& console);

}  // namespace qelini
