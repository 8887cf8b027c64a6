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
    std::string output;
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

inline RunResult run_in_memory(const std::string& typed) {
    RunResult result;
    int status = 0;
    {
        MemoryConsole console(typed);
        status = run_keeping_records(console.console, result.records);
        console.console.flush();
        result.output = console.output.text;
        result.errors = console.errors.text;
    }
    result.status = status;
    return result;
}

}  // namespace qelini::testing
