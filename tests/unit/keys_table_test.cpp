// The keys table against the dialogue: the questions write its keys in its
// order, and the reader takes what they write for the shape a run writes.
#include "settings/settings_keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/exit_status.hpp"
#include "memory_dialogue.hpp"
#include "sample_answers.hpp"
#include "settings/settings_reader.hpp"

namespace qelini {
namespace {

std::vector<std::string> keys_of(const std::string& records) {
    std::vector<std::string> keys;
    for (const SettingsLine& line : split_lines(records)) {
        keys.emplace_back(line.key);
    }
    return keys;
}

// "1" to every later question, however many the table has.
std::string ones_for_later_questions() {
    std::string answers;
    for (std::size_t i = 0; i < later_keys.size(); ++i) {
        answers += " 1";
    }
    return answers + "\n";
}

TEST(KeysTable, TheQuestionsWriteTheTablesKeysInItsOrder) {
    const struct {
        const char* name;
        std::string typed;
        std::vector<std::string_view> keys;
    } runs[] = {
        {"a preset", "1", {preset_key}},
        {"an accepted pass", "x" + testing::accepted_pass, {custom_pass_keys.begin(), custom_pass_keys.end()}},
    };
    for (const auto& run : runs) {
        const testing::RunResult result = testing::run_in_memory(run.typed + ones_for_later_questions());
        ASSERT_EQ(result.status, exit_complete) << run.name << "\n" << result.errors;
        std::vector<std::string> expected(run.keys.begin(), run.keys.end());
        expected.insert(expected.end(), later_keys.begin(), later_keys.end());
        EXPECT_EQ(keys_of(result.records), expected) << run.name;
        EXPECT_TRUE(read_settings(result.records).run_shape()) << run.name;
    }
}

}  // namespace
}  // namespace qelini
