// Runs the whole dialogue in memory on arbitrary input and compares it with
// the independent model: every record, standard error, the whole console
// text and the exit status.
#include <cstdint>
#include <string>

#include "dialogue_model.hpp"
#include "fuzz_report.hpp"
#include "memory_dialogue.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string typed(reinterpret_cast<const char*>(data), size);
    using namespace qelini;
    // Blocks as small as the input's first byte says, so that words and
    // look-aheads straddle them. With its high bit, standard input is a pipe
    // that brings the whole input in one read, whose rest the program cannot
    // see (the model's reading of a pipe).
    const bool pipe = size > 0 && (data[0] & 0x80) != 0 && size <= Console::input_block;
    testing::MemorySource source(typed, pipe ? Console::input_block : size > 0 ? 1 + data[0] % 64 * 64 : 1);
    source.pipe = pipe;
    testing::MemorySink output;
    const testing::RunResult run = testing::run_on(source, output);
    const model::Prediction expected = model::predict(typed, true, pipe ? model::Rest::read_only : model::Rest::file);
    fuzzing::expect_same("the records", model::file_text(expected.records), run.records);
    fuzzing::expect_same("standard error", model::error_text(expected), run.errors);
    fuzzing::expect_same("the exit status", std::to_string(expected.status), std::to_string(run.status));
    fuzzing::expect_same(("the console text (the input ran out at " + expected.last_question + ")").c_str(),
                         expected.output, output.text);
    return 0;
}
