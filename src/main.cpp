#include <string>

#include "dialogue/check_answers.hpp"
#include "dialogue/command_line.hpp"
#include "dialogue/console.hpp"
#include "dialogue/driver.hpp"
#include "settings/settings_file.hpp"
#include "system/byte_streams.hpp"
#include "system/descriptors.hpp"
#include "system/signals.hpp"
#include "system/terminal.hpp"

int main(int argc, char** argv) {
    qelini::DescriptorSource input(qelini::os::standard_input);
    qelini::DescriptorSink output(qelini::os::standard_output);
    qelini::DescriptorSink errors(qelini::os::standard_error);
    if (qelini::starts_check(argc, argv)) {
        return qelini::check_answers(input, output, errors);
    }
    const bool dialogue = qelini::starts_dialogue(argc, argv);
    // Only the modes that print a file's values need to know; the dialogue
    // makes no call to find out.
    qelini::Console console(input, output, errors, !dialogue && qelini::os::is_terminal(qelini::os::standard_output));
    if (!dialogue) {
        return qelini::answer_arguments(argc, argv, console);
    }
    qelini::os::prepare_signals();
    return qelini::run_program(console, [&console] {
        return qelini::create_settings_file([&console](const std::string& message) { console.say(message); });
    });
}
