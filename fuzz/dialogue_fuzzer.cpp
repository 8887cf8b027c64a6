// Runs the whole dialogue in memory on arbitrary input and checks that it
// ends with an allowed status and writes only records the dialogue can write.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "dialogue/driver.hpp"
#include "dialogue/exit_status.hpp"
#include "record_rules.hpp"
#include "memory_settings.hpp"

namespace {

[[noreturn]] void report(const std::string& what) {
    std::fprintf(stderr, "qelini fuzzer: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream output;
    std::ostringstream errors;
    std::string records;
    const int status = qelini::run_program(input, output, errors, [&records](std::string&) {
        return std::unique_ptr<qelini::SettingsSink>(new qelini::MemorySettings(records));
    });

    if (status != qelini::exit_complete && status != qelini::exit_input_ended) {
        report("exit status " + std::to_string(status));
    }
    if ((status == qelini::exit_input_ended) == errors.str().empty()) {
        report("the error stream does not match exit status " + std::to_string(status));
    }
    if (const std::string fault = qelini::fuzzing::check_records(records, status == qelini::exit_complete); !fault.empty()) {
        report(fault);
    }
    const std::string closing = "This concludes the QEL.INI file creation process.\n";
    const std::string shown = output.str();
    const bool closed = shown.size() >= closing.size() && shown.compare(shown.size() - closing.size(), closing.size(), closing) == 0;
    if (closed != (status == qelini::exit_complete)) {
        report("the closing line does not match exit status " + std::to_string(status));
    }
    return 0;
}
