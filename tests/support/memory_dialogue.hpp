#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "dialogue/dialogue_state.hpp"
#include "dialogue/driver.hpp"
#include "memory_settings.hpp"

namespace qelini::testing {

// A dialogue state on string streams, with the records kept in memory.
struct MemoryDialogue {
    explicit MemoryDialogue(const std::string& typed = "")
        : input(typed), settings(records), state(input, output, errors) {
        state.settings = &settings;
    }

    std::istringstream input;
    std::ostringstream output;
    std::ostringstream errors;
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

inline RunResult run_in_memory(const std::string& typed) {
    std::istringstream input(typed);
    std::ostringstream output;
    std::ostringstream errors;
    RunResult result;
    result.status = run_program(input, output, errors, [&result](std::string&) {
        return std::unique_ptr<SettingsSink>(new MemorySettings(result.records));
    });
    result.output = output.str();
    result.errors = errors.str();
    return result;
}

}  // namespace qelini::testing
