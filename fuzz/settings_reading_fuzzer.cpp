// Reading settings back on arbitrary bytes, both ways round:
// - as a settings file: --show, --show --json and --answers give a verdict,
//   never a crash; they agree on the shape; --diff finds the file the same as
//   itself; and when answers are made, a run on them writes the file again
//   byte for byte (its line ends as LF), which --diff finds the same;
// - as an answer stream: when a run on it completes, the answers made from
//   the file it wrote make that file again.
#include <cstdint>
#include <string>

#include "dialogue/answers_for_settings.hpp"
#include "dialogue/settings_diff.hpp"
#include "dialogue/show_json.hpp"
#include "dialogue/show_settings.hpp"
#include "fuzz_report.hpp"
#include "memory_dialogue.hpp"

namespace {

using namespace qelini;

std::string without_carriage_returns_before_feeds(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            plain += text[i];
        }
    }
    return plain;
}

void check_as_settings_file(const std::string& text) {
    const ShownSettings shown = show_settings(text, "fuzz");
    const SettingsAnswers answers = answers_for_settings(text);
    fuzzing::expect_same("the verdicts of both modes", shown.run_shape ? "the shape a run writes" : "another shape",
                         answers.made ? "the shape a run writes" : "another shape");
    fuzzing::expect_same("the verdicts as text and as JSON",
                         shown.run_shape ? "the shape a run writes" : "another shape",
                         show_settings_json(text, "fuzz").run_shape ? "the shape a run writes" : "another shape");
    const SettingsDiff itself = diff_settings(text, text, "old", "new");
    fuzzing::expect_same("the file compared with itself", "the same", itself.same ? "the same" : itself.text);
    if (!answers.made) {
        if (answers.line == 0 || answers.reason.empty() || !answers.answers.empty()) {
            fuzzing::report_difference("a refusal without its line", "a line and a reason", answers.reason);
        }
        return;
    }
    const testing::RunResult again = testing::run_in_memory(answers.answers);
    fuzzing::expect_same("the file the answers make", without_carriage_returns_before_feeds(text), again.records);
    fuzzing::expect_same("the status of the run on the answers", "0", std::to_string(again.status));
    const SettingsDiff made_again = diff_settings(text, again.records, "old", "new");
    fuzzing::expect_same("the file made again compared with it", "", made_again.text);
}

void check_as_answer_stream(const std::string& typed) {
    const testing::RunResult run = testing::run_in_memory(typed);
    if (run.status != 0) {
        return;
    }
    const SettingsAnswers answers = answers_for_settings(run.records);
    if (!answers.made) {
        fuzzing::report_difference("answers for a file a complete run wrote", run.records,
                                   "line " + std::to_string(answers.line) + ": " + answers.reason);
    }
    fuzzing::expect_same("the file made again", run.records, testing::run_in_memory(answers.answers).records);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    check_as_settings_file(bytes);
    check_as_answer_stream(bytes);
    return 0;
}
