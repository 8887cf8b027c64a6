#include <new>
#include <string>

#include "dialogue/check_answers.hpp"
#include "dialogue/command_line.hpp"
#include "dialogue/console.hpp"
#include "dialogue/driver.hpp"
#include "dialogue/exit_status.hpp"
#include "settings/directory_shown.hpp"
#include "settings/settings_file.hpp"
#include "system/byte_streams.hpp"
#include "system/descriptors.hpp"
#include "system/signals.hpp"
#include "system/standard_streams.hpp"
#include "system/terminal.hpp"

namespace {

int run(int argc, char** argv) {
    using qelini::os::standard_error;
    using qelini::os::standard_input;
    using qelini::os::standard_output;
    // The streams are made first (the sanitizers' type checks of them may
    // need a descriptor, and a low descriptor limit may leave none later).
    // A stream that was closed at the start stays closed to the console,
    // though /dev/null then holds its descriptor.
    qelini::DescriptorSource input(standard_input);
    qelini::DescriptorSink output(standard_output);
    qelini::DescriptorSink errors(standard_error);
    qelini::ClosedSource closed_input;
    qelini::ClosedSink closed_output;
    qelini::ClosedSink closed_errors;
    // Before anything is opened: no file may land on a standard descriptor.
    qelini::os::StandardStreams streams = qelini::os::fill_closed_standard_streams();
    // Nor may a word the program says land in the settings file.
    qelini::os::keep_streams_off(qelini::SettingsFile::file_name, streams);
    const bool output_is_settings_file = streams.settings_file[standard_output];
    // --set may change a file of another name: no word may land in it either
    // (the opening refuses it as that stream).
    if (const char* other = qelini::file_to_set(argc, argv); other != nullptr) {
        qelini::os::keep_streams_off(other, streams);
    }
    if (streams.error != 0) {
        if (!streams.closed[standard_error]) {
            const std::string message = "qelini: a standard stream is closed and /dev/null cannot take its place (" +
                                        qelini::os::error_text(streams.error) + "); nothing was changed\n";
            qelini::os::write_all(standard_error, message.data(), message.size());
        }
        return qelini::exit_settings_failed;
    }
    qelini::ByteSource& console_input =
        streams.closed[standard_input] ? static_cast<qelini::ByteSource&>(closed_input) : input;
    qelini::ByteSink& console_output =
        streams.closed[standard_output] ? static_cast<qelini::ByteSink&>(closed_output) : output;
    qelini::ByteSink& console_errors =
        streams.closed[standard_error] ? static_cast<qelini::ByteSink&>(closed_errors) : errors;
    // A mode that writes on standard output says why it cannot; the dialogue
    // refuses the file as that stream.
    if (output_is_settings_file && !streams.closed[standard_error] && !qelini::starts_dialogue(argc, argv)) {
        const std::string note = "qelini: standard output is qel.ini in " + qelini::current_directory_shown() +
                                 ", so nothing is written on it\n";
        qelini::os::write_all(standard_error, note.data(), note.size());
    }
    if (qelini::starts_check(argc, argv)) {
        return qelini::check_answers(console_input, console_output, console_errors);
    }
    const bool dialogue = qelini::starts_dialogue(argc, argv);
    // Only the modes that print a file's values need to know; the dialogue
    // makes no call to find out.
    qelini::Console console(console_input, console_output, console_errors,
                            !dialogue && qelini::os::is_terminal(standard_output));
    if (!dialogue) {
        return qelini::answer_arguments(argc, argv, console);
    }
    // A stop before the opening (the banner held up by a terminal's Ctrl-S)
    // says so too: nothing was changed. The line is there before any stop
    // can find the handler.
    const std::string directory = qelini::current_directory_shown();
    qelini::os::set_stop_line(qelini::unchanged_stop_line(qelini::SettingsFile::file_name, directory));
    qelini::os::prepare_signals();
    return qelini::run_program(console, [&console, &directory] {
        return qelini::create_settings_file([&console](const std::string& message) { console.say(message); },
                                            directory);
    });
}

}  // namespace

int main(int argc, char** argv) {
    qelini::os::forbid_core_files();
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        // A file of a million lines under a tight memory limit, say: said,
        // with where the settings are, rather than an abort.
        qelini::os::say_out_of_memory();
        return qelini::exit_settings_failed;
    }
}
