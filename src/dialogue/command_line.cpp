#include "dialogue/command_line.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "dialogue/exit_status.hpp"
#include "dialogue/settings_modes.hpp"
#include "settings/quoted.hpp"
#include "system/descriptors.hpp"

#if !defined(QELINI_VERSION) || !defined(QELINI_COPYRIGHT) || !defined(QELINI_LICENSE)
#error "QELINI_VERSION comes from project(VERSION) in CMakeLists.txt, QELINI_COPYRIGHT and QELINI_LICENSE from LICENSE"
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
    "  --             end of the options\n"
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

// The GNU form: name and version, copyright, licence, no warranty.
constexpr std::string_view version_text = "qelini " QELINI_VERSION "\n" QELINI_COPYRIGHT
                                          "\n"
                                          "License " QELINI_LICENSE ": <https://opensource.org/licenses/" QELINI_LICENSE
                                          ">.\n"
                                          "This is free software: you are free to change and redistribute it.\n"
                                          "There is NO WARRANTY, to the extent permitted by law.\n";

constexpr std::string_view end_of_options = "--";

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

bool starts_dialogue(int argc, const char* const* argv) {
    return argc <= 1 || (argc == 2 && argv[1] == end_of_options);
}

int answer_arguments(int argc, const char* const* argv, Console& console) {
    if (argc > 1 && is_settings_mode(argv[1])) {
        return run_settings_mode(argc, argv, console);
    }
    const std::span<const char* const> arguments(argv + 1, argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);
    // "--" ends the options; what follows it are operands, and none is taken.
    const auto end = std::find(arguments.begin(), arguments.end(), end_of_options);
    const std::span<const char* const> options(arguments.begin(), end);
    const std::span<const char* const> operands(end == arguments.end() ? end : end + 1, arguments.end());
    const std::string_view option = options.empty() ? std::string_view() : options.front();
    if (!options.empty() && option != "--help" && option != "-h" && option != "--version") {
        return refuse(console, "unknown argument", option);
    }
    if (options.size() > 1) {
        return refuse(console, "unexpected argument", options[1]);
    }
    if (!operands.empty()) {
        return refuse(console, "unexpected argument", operands.front());
    }
    if (option == "--version") {
        return print_text(console, version_text, "version");
    }
    return print_text(console, usage, "help");
}

}  // namespace qelini
