// Runs the whole dialogue in memory on arbitrary input and compares it with
// the independent model: every record, standard error, the last prompt shown
// and the exit status.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "dialogue/driver.hpp"
#include "dialogue_model.hpp"
#include "fuzz_report.hpp"
#include "memory_settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string typed(reinterpret_cast<const char*>(data), size);
    std::istringstream input(typed);
    std::ostringstream output;
    std::ostringstream errors;
    std::string records;
    const int status = qelini::run_program(input, output, errors, [&records](std::string&) {
        return std::unique_ptr<qelini::SettingsSink>(new qelini::MemorySettings(records));
    });

    using namespace qelini;
    const model::Prediction expected = model::predict(typed);
    fuzzing::expect_same("the records", model::file_text(expected.records), records);
    fuzzing::expect_same("standard error", model::error_text(expected), errors.str());
    fuzzing::expect_same("the exit status", std::to_string(expected.status), std::to_string(status));
    if (!fuzzing::ends_with(output.str(), expected.last_prompt)) {
        fuzzing::report_difference(("the end of the console text (waiting at " + expected.last_question + ")").c_str(),
                                   expected.last_prompt, output.str().substr(output.str().size() > 200 ? output.str().size() - 200 : 0));
    }
    return 0;
}
