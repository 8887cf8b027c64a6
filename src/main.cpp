#include <string>

#include "dialogue/command_line.hpp"
#include "dialogue/console.hpp"
#include "dialogue/driver.hpp"
#include "settings/settings_file.hpp"
#include "system/byte_streams.hpp"
#include "system/descriptors.hpp"
#include "system/signals.hpp"

int main(int argc, char** argv) {
    qelini::DescriptorSource input(qelini::os::standard_input);
    qelini::DescriptorSink output(qelini::os::standard_output);
    qelini::DescriptorSink errors(qelini::os::standard_error);
    qelini::Console console(input, output, errors);
    if (!qelini::starts_dialogue(argc, argv)) {
        return qelini::answer_arguments(argc, argv, console);
    }
    qelini::os::prepare_signals();
    return qelini::run_program(console, [&console] {
        return qelini::create_settings_file([&console](const std::string& message) { console.say(message); });
    });
}
