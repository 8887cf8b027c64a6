#pragma once

#include <memory>
#include <string>

#include "dialogue/dialogue_state.hpp"
#include "dialogue/driver.hpp"
#include "memory_console.hpp"
#include "memory_settings.hpp"

namespace qelini::testing {

// A dialogue state on a memory console, with the records kept in memory.
struct MemoryDialogue {
    explicit MemoryDialogue(const std::string& typed = "")
        : console(typed), settings(records), state(console.console, settings) {}

    MemoryConsole console;
    std::string records;
    MemorySettings settings;
    DialogueState state;
};

// The outcome of a whole run in memory.
struct RunResult {
    int status = 0;
    std::string output;  // set by run_in_memory
    std::string errors;
    std::string records;
};

// The whole program on `console`, its records kept in `records`.
inline int run_keeping_records(Console& console, std::string& records) {
    return run_program(console, [&records] {
        SettingsDestination destination;
        destination.sink = std::make_unique<MemorySettings>(records);
        return destination;
    });
}

// The whole program on a console of `input` and `output`, its standard error
// and records kept in the result; the console is flushed and gone when this
// returns, so `output` holds everything.
inline RunResult run_on(ByteSource& input, ByteSink& output) {
    RunResult result;
    MemorySink errors;
    {
        Console console(input, output, errors);
        result.status = run_keeping_records(console, result.records);
    }
    result.errors = errors.text;
    return result;
}

inline RunResult run_in_memory(const std::string& typed) {
    MemorySource input(typed);
    MemorySink output;
    RunResult result = run_on(input, output);
    result.output = output.text;
    return result;
}

}  // namespace qelini::testing
