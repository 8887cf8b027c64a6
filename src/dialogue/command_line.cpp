#include "dialogue/command_line.hpp"

#include <string>
#include <string_view>

#include "dialogue/exit_status.hpp"
#include "dialogue/settings_modes.hpp"
#include "settings/quoted.hpp"
#include "system/descriptors.hpp"

#if !defined(QELINI_VERSION)
#error "QELINI_VERSION comes from project(VERSION) in CMakeLists.txt"
#endif

namespace qelini {
namespace {

constexpr std::string_view usage =
    "Usage: qelini [--help | --version]\n"
    "       qelini --show [FILE]\n"
    "       qelini --answers [FILE]\n"
    "\n"
    "Asks one question per setting of the Qel lag-compensation add-on (Qel v0.92\n"
    "and above) and writes the answers to qel.ini in the current directory.\n"
    "An existing qel.ini there is emptied at once, before the first question.\n"
    "\n"
    "The answers can come from a file or a pipe instead of the keyboard, one\n"
    "word each, in the order of the questions:\n"
    "  qelini < answers.txt\n"
    "  printf '1 1000 3 60 1 4 1 1 1 0 1 1 0\\n' | qelini\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "Reading settings back (FILE: qel.ini when left out, - for standard input;\n"
    "nothing is written, and -- ends the options):\n"
    "  --show [FILE]     say what each line means, and whether a complete run\n"
    "                    wrote it (status 0) or not (status 1)\n"
    "  --answers [FILE]  print the answers that make FILE again, one per line:\n"
    "                    qelini --answers > a; edit a; qelini < a\n"
    "\n"
    "Exit status: 0 all answered, 1 input ended early, 2 unknown argument,\n"
    "255 (-1 on Windows) qel.ini could not be created or written (or FILE read).\n";

int print_text(Console& console, std::string_view text, std::string_view what) {
    console.show(text);
    if (const int error = console.flush(); error != 0) {
        console.say("cannot write the " + std::string(what) + ": " + os::error_text(error));
        return exit_output_failed;
    }
    return exit_complete;
}

int refuse(Console& console, std::string_view complaint, std::string_view argument) {
    console.say(std::string(complaint) + " " + quoted(argument, '\'') + "\nTry 'qelini --help'.");
    return exit_usage;
}

}  // namespace

int answer_arguments(int argc, const char* const* argv, Console& console) {
    const std::string_view argument = argv[1];
    if (is_settings_mode(argument)) {
        return run_settings_mode(argc, argv, console);
    }
    const bool known = argument == "--help" || argument == "-h" || argument == "--version";
    if (!known) {
        return refuse(console, "unknown argument", argument);
    }
    if (argc > 2) {
        return refuse(console, "unexpected argument", argv[2]);
    }
    if (argument == "--version") {
        return print_text(console, "qelini " QELINI_VERSION "\n", "version");
    }
    return print_text(console, usage, "help");
}

}  // namespace qelini
