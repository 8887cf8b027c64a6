/*
 * Parses the arguments into one CommandLine and acts on the modes that do not run the dialogue.
 * Each public function parses afresh from argc and argv, so they share no state and agree on what
 * a command line means. A refusal travels as a non-empty complaint inside the CommandLine, and
 * nothing is printed until answer_arguments words it. Settings files are handled by
 * run_settings_mode and run_set_mode; only the usage and version texts are written from here.
 */
#include "dialogue/command_line.hpp"

#include <optional>
#include <string>

#include "dialogue/exit_status.hpp"
#include "dialogue/mode_output.hpp"
#include "dialogue/set_settings.hpp"
#include "dialogue/settings_modes.hpp"
#include "settings/quoted.hpp"
#include "system/settings_reading.hpp"

#if !defined(QELINI_VERSION) || !defined(QELINI_COPYRIGHT) || !defined(QELINI_LICENSE)
#error "QELINI_VERSION comes from project(VERSION) in CMakeLists.txt, QELINI_COPYRIGHT and QELINI_LICENSE from LICENSE"
#endif

namespace qelini {
namespace {

// Goes out unchanged through show_output, so every line carries its own line break. The modes,
// file counts and defaults it lists have to be kept in step with mode_named, files_read and the
// parser by hand.
constexpr std::string_view usage =
    "Usage: qelini [--help | --version]\n"
    "       qelini --check\n"
    "       qelini --show [--json] [FILE]\n"
    "       qelini --answers [FILE]\n"
    "       qelini --diff [OLD [NEW]]\n"
    "       qelini --set KEY=VALUE [--set KEY=VALUE]... [FILE]\n"
    "\n"
    "Asks one question per setting of the Qel lag-compensation add-on (Qel v0.92\n"
    "and above) and writes the answers to qel.ini in the current directory.\n"
    "An existing qel.ini there is kept first (complete settings in qel.ini.old,\n"
    "anything else in qel.ini.partial), then emptied, before the first question.\n"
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
    "Trying answers (nothing is opened or written):\n"
    "  --check           read the answers from standard input as a run does and\n"
    "                    print the qel.ini it would write; only the notes on the\n"
    "                    answers go to standard error:\n"
    "                    qelini --check < a > /dev/null && qelini < a\n"
    "\n"
    "Reading settings back (FILE: qel.ini when left out, - for standard input;\n"
    "nothing is written, and -- ends the options):\n"
    "  --show [FILE]     say what each line means, and whether a complete run\n"
    "                    wrote it (status 0) or not (status 1)\n"
    "  --show --json [FILE]\n"
    "                    the same, as one JSON object\n"
    "  --answers [FILE]  print the answers that make FILE again, one per line:\n"
    "                    qelini --answers > a; edit a; qelini < a\n"
    "  --diff [OLD [NEW]]\n"
    "                    what differs, key by key, with the new value's meaning\n"
    "                    (OLD: qel.ini.old, NEW: qel.ini when left out; - for one)\n"
    "\n"
    "Changing settings (FILE: qel.ini when left out; -- ends the options):\n"
    "  --set KEY=VALUE   write FILE again as the dialogue would with the one\n"
    "                    answer changed, VALUE as it stands in the file\n"
    "                    (lagtimeout=40, laghelp_str=0.60); the old FILE is kept\n"
    "                    in FILE.old, and each value changed is printed\n"
    "\n"
    "Exit status:\n"
    "  0    done; the same (--diff); nothing to change (--set); clean answers\n"
    "       (--check)\n"
    "  1    input ended early (the dialogue, --check); not complete or not the\n"
    "       shape a run writes (--show, --answers, --set); different (--diff);\n"
    "       --help or --version could not write its text\n"
    "  2    usage: an unknown or unexpected argument, an unknown key, a\n"
    "       malformed KEY=VALUE, a value that cannot be set, a key given twice\n"
    "  3    the output could not be written (--check, --show, --answers,\n"
    "       --diff, --set's change lines)\n"
    "  4    complete answers with at least one note on them (--check)\n"
    "  130, 131, 143\n"
    "       stopped by SIGINT, SIGQUIT, SIGTERM\n"
    "  255  (-1 on Windows) a file refused by the opening's rules, or not read\n"
    "       or written\n"
    "A reader that goes away (qelini --show | head) ends a reading mode\n"
    "silently, by SIGPIPE.\n"
    "\n"
    "The answers in order, every message and what to do: man qelini\n";

// The GNU form: name and version, copyright, licence, no warranty.
constexpr std::string_view version_text = "qelini " QELINI_VERSION "\n" QELINI_COPYRIGHT
                                          "\n"
                                          "License " QELINI_LICENSE ": <https://opensource.org/licenses/" QELINI_LICENSE
                                          ">.\n"
                                          "This is free software: you are free to change and redistribute it.\n"
                                          "There is NO WARRANTY, to the extent permitted by law.\n";

// Compared both as the first argument, where it selects the dialogue, and later, where it ends the
// options.
constexpr std::string_view end_of_options = "--";
// A missing KEY=VALUE is reported with this text as the argument, because there is no argument
// after it to name.
constexpr std::string_view set_option = "--set";

// Drops the program's name. The test on argc keeps the subtraction from wrapping round when argc
// is 0; an argc of 3 gives two arguments.
std::span<const char* const> arguments_of(int argc, const char* const* argv) {
    return {argv + 1, argc > 1 ? static_cast<std::size_t>(argc - 1) : 0};
}

// Matches whole words only, with no abbreviations. An option that is valid only after its mode,
// such as --json, gives no mode here and is refused when it comes first.
std::optional<Mode> mode_named(std::string_view argument) {
    if (argument == end_of_options) {
        return Mode::dialogue;
    }
    if (argument == "--help" || argument == "-h") {
        return Mode::help;
    }
    if (argument == "--version") {
        return Mode::version;
    }
    if (argument == "--check") {
        return Mode::check;
    }
    if (argument == "--show") {
        return Mode::show;
    }
    if (argument == "--answers") {
        return Mode::answers;
    }
    if (argument == "--diff") {
        return Mode::diff;
    }
    if (argument == set_option) {
        return Mode::set;
    }
    return std::nullopt;
}

// How many files a mode reads at most.
std::size_t files_read(Mode mode) {
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a mode is added. A mode with 0 files also has its stray options called unexpected
    // rather than unknown.
    switch (mode) {
        case Mode::show:
        case Mode::answers:
        case Mode::set: return 1;
        case Mode::diff: return 2;
        case Mode::dialogue:
        case Mode::check:
        case Mode::help:
        case Mode::version: break;
    }
    return 0;
}

// Every argument of two or more bytes that begins with '-' is an option; "-"
// alone names standard input.
bool is_option(std::string_view argument) { return argument.size() > 1 && argument.front() == '-'; }

// The mode of a refused line stays at its default, dialogue, so callers have to look at the
// complaint before they trust the mode. The views are stored without copying: the text passed in
// must outlive the result, as literals and argv do.
CommandLine refused(std::string_view complaint, std::string_view argument, std::string_view reason = {}) {
    CommandLine line;
    line.complaint = complaint;
    line.argument = argument;
    line.reason = reason;
    return line;
}

// `first`: the first argument. A name there that is no option is most likely
// a file of answers, which the dialogue reads from standard input instead.
int refuse(Console& console, const CommandLine& line, std::string_view first) {
    const std::string reason = line.reason.empty() ? "" : " (" + std::string(line.reason) + ")";
    // Compares addresses, not text, so the hint appears only when the refused argument is the very
    // first one. "qelini a.txt" gets it; "qelini --show a b" does not, since b is refused there
    // and the first argument is --show.
    const bool answers_named = line.argument.data() == first.data() && !is_option(first) && first != "-";
    console.say(std::string(line.complaint) + " " + quoted(line.argument, '\'') + reason +
                (answers_named ? "\nqelini: the dialogue reads its answers from standard input, not from a file "
                                 "named as an argument: qelini < FILE"
                               : "") +
                "\nTry 'qelini --help'.");
    return exit_usage;
}

}  // namespace

// The first argument fixes the mode, and the rest are then taken left to right until one is
// refused. The first refusal is returned at once and drops whatever was gathered before it.
CommandLine read_command_line(std::span<const char* const> arguments) {
    if (arguments.empty()) {
        return {};
    }
    const std::optional<Mode> mode = mode_named(arguments.front());
    if (!mode) {
        return refused("unknown argument", arguments.front());
    }
    CommandLine line;
    line.mode = *mode;
    // A leading "--" both selects the dialogue and ends the options, so in "-- --show" the second
    // word is an unexpected argument and not a mode.
    bool options_ended = arguments.front() == end_of_options;
    // --set's own KEY=VALUE comes first, taken whatever it looks like.
    std::size_t next = 1;
    if (line.mode == Mode::set) {
        // Checked before arguments[1] is read, which would otherwise lie past the end of the span.
        if (arguments.size() < 2) {
            return refused("a KEY=VALUE is missing after", set_option);
        }
        line.assignments.push_back(arguments[1]);
        next = 2;
    }
    // With a limit of 0 the first leftover argument already meets files == most_files and is
    // refused.
    const std::size_t most_files = files_read(line.mode);
    std::size_t files = 0;
    // A mode that takes nothing finds any further argument unexpected; the
    // modes that read files know no option but --show's --json and --set's
    // own.
    for (; next < arguments.size(); ++next) {
        const std::string_view argument = arguments[next];
        // The order of these tests matters: the options a mode knows come before the general
        // option test, which would refuse them, and file names are what remains at the end.
        if (!options_ended && argument == set_option && line.mode == Mode::set) {
            if (next + 1 == arguments.size()) {
                return refused("a KEY=VALUE is missing after", set_option);
            }
            // Stepping `next` here consumes the value as well, so the loop does not take it for an
            // option or a FILE.
            line.assignments.push_back(arguments[++next]);
        } else if (!options_ended && argument == end_of_options) {
            // A second "--" no longer matches this branch and counts as a file name: "--show --
            // --" names the file "--".
            options_ended = true;
        } else if (!options_ended && argument == "--json" && line.mode == Mode::show) {
            if (line.json) {
                return refused("unexpected argument", argument);
            }
            line.json = true;
        } else if (!options_ended && is_option(argument) && most_files > 0) {
            // Modes that read no file skip this branch, so "--show --x" is an unknown argument
            // while "--check --x" is an unexpected one.
            return refused("unknown argument", argument);
        } else if (files == most_files) {
            return refused("unexpected argument", argument);
        } else if (files == 1 && os::names_standard_input(argument.data()) && os::names_standard_input(line.file)) {
            // Only --diff gets here, because a mode with one file was already stopped by the limit
            // above. With files at 1, line.file is set. The argument views a whole argv string, so
            // its data() ends in a NUL as the call and the stored file pointers need.
            return refused("unexpected argument", argument, "standard input can be only one of the two files");
        } else {
            (files == 0 ? line.file : line.second_file) = argument.data();
            ++files;
        }
    }
    return line;
}

// The complaint has to be tested too: a refused line also carries the mode dialogue, and an
// unknown option would otherwise start a run.
bool starts_dialogue(int argc, const char* const* argv) {
    const CommandLine line = read_command_line(arguments_of(argc, argv));
    return line.mode == Mode::dialogue && line.complaint.empty();
}

// Any argument after --check is refused by the parser and makes this false; answer_arguments is
// then the one to word the refusal.
bool starts_check(int argc, const char* const* argv) {
    const CommandLine line = read_command_line(arguments_of(argc, argv));
    return line.mode == Mode::check && line.complaint.empty();
}

// The pointer returned is argv's own, not part of the local CommandLine, so it stays valid as long
// as argv does. A refused command line gives null even when it named a FILE.
const char* file_to_set(int argc, const char* const* argv) {
    const CommandLine line = read_command_line(arguments_of(argc, argv));
    return line.mode == Mode::set && line.complaint.empty() ? line.file : nullptr;
}

// Callers ask starts_dialogue and starts_check first: neither mode is run here, and both would end
// at the usage text below.
int answer_arguments(int argc, const char* const* argv, Console& console) {
    const CommandLine line = read_command_line(arguments_of(argc, argv));
    // Comes before the switch because a refused line has the mode dialogue and would otherwise
    // print the help and report success.
    if (!line.complaint.empty()) {
        return refuse(console, line, argc > 1 ? argv[1] : "");
    }
    switch (line.mode) {
        case Mode::show:
        case Mode::answers:
        case Mode::diff: return run_settings_mode(line, console);
        case Mode::set: return run_set_mode(line, console);
        case Mode::version:
            // A version text that cannot be written shares the status of an unwritten help text.
            return show_output(console, version_text, "version") ? exit_complete : exit_help_not_written;
        case Mode::help:
        case Mode::check:
        case Mode::dialogue: break;
    }
    return show_output(console, usage, "help") ? exit_complete : exit_help_not_written;
}

}  // namespace qelini
