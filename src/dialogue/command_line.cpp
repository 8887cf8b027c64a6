#include "dialogue/command_line.hpp"

#include <ostream>
#include <string_view>

#include "dialogue/exit_status.hpp"

#if !defined(QELINI_VERSION)
#error "QELINI_VERSION comes from project(VERSION) in CMakeLists.txt"
#endif

namespace qelini {
namespace {

constexpr std::string_view usage =
    "Usage: qelini [--help | --version]\n"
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
    "Exit status: 0 all answered, 1 input ended early, 2 unknown argument,\n"
    "255 (-1 on Windows) qel.ini could not be created or written.\n";

}  // namespace

int answer_arguments(int argc, const char* const* argv, std::ostream& output, std::ostream& errors) {
    const std::string_view argument = argc == 2 ? argv[1] : "";
    if (argument == "--help" || argument == "-h") {
        output << usage << std::flush;
        return exit_complete;
    }
    if (argument == "--version") {
        output << "qelini " QELINI_VERSION "\n" << std::flush;
        return exit_complete;
    }
    if (argc == 2) {
        errors << "qelini: unknown argument: " << argument << "\n\n";
    } else {
        errors << "qelini: takes at most one argument\n\n";
    }
    errors << usage << std::flush;
    return exit_usage;
}

}  // namespace qelini
