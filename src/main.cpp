#include <memory>
#include <string>

#include "dialogue/command_line.hpp"
#include "dialogue/console.hpp"
#include "dialogue/driver.hpp"
#include "dialogue/exit_status.hpp"
#include "settings/settings_file.hpp"
#include "system/byte_streams.hpp"
#include "system/descriptors.hpp"
#include "system/signals.hpp"
#include "system/standard_streams.hpp"

namespace {

// A stream that was closed at the start stays closed to the console, though
// /dev/null now holds its descriptor.
std::unique_ptr<qelini::ByteSource> source_for(bool closed, int descriptor) {
    if (closed) {
        return std::make_unique<qelini::ClosedSource>();
    }
    return std::make_unique<qelini::DescriptorSource>(descriptor);
}

std::unique_ptr<qelini::ByteSink> sink_for(bool closed, int descriptor) {
    if (closed) {
        return std::make_unique<qelini::ClosedSink>();
    }
    return std::make_unique<qelini::DescriptorSink>(descriptor);
}

}  // namespace

int main(int argc, char** argv) {
    using qelini::os::standard_error;
    using qelini::os::standard_input;
    using qelini::os::standard_output;
    // Before anything is opened: no file may land on a standard descriptor.
    const qelini::os::StandardStreams streams = qelini::os::fill_closed_standard_streams();
    if (streams.error != 0) {
        if (!streams.closed[standard_error]) {
            const std::string message = "qelini: a standard stream is closed and /dev/null cannot take its place (" +
                                        qelini::os::error_text(streams.error) + "); nothing was changed\n";
            qelini::os::write_all(standard_error, message.data(), message.size());
        }
        return qelini::exit_settings_failed;
    }
    const auto input = source_for(streams.closed[standard_input], standard_input);
    const auto output = sink_for(streams.closed[standard_output], standard_output);
    const auto errors = sink_for(streams.closed[standard_error], standard_error);
    qelini::Console console(*input, *output, *errors);
    if (!qelini::starts_dialogue(argc, argv)) {
        return qelini::answer_arguments(argc, argv, console);
    }
    qelini::os::prepare_signals();
    return qelini::run_program(console, [&console] {
        return qelini::create_settings_file([&console](const std::string& message) { console.say(message); });
    });
}
