#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dialogue/console.hpp"
#include "settings/limits.hpp"
#include "settings/settings_sink.hpp"

namespace qelini {

// The one buffer every read_word fills. A word longer than its capacity keeps
// its first `longest_answer` characters; the rest of that word is read,
// counted and dropped (up to longest_skipped_rest of input_limits.hpp).
class AnswerWord {
public:
    static constexpr std::size_t capacity = longest_answer;

    void clear() { length_ = typed_ = 0; }
    void push(char c) {
        if (length_ < capacity) {
            characters_[length_++] = c;
        }
        ++typed_;
    }
    std::string_view text() const { return {characters_.data(), length_}; }
    // How many characters the word had as typed, the dropped ones included.
    unsigned long long typed_length() const { return typed_; }
    bool was_cut() const { return typed_ > length_; }

private:
    std::array<char, capacity> characters_{};
    std::size_t length_ = 0;
    unsigned long long typed_ = 0;
};

// Everything the dialogue works on for the whole run. The questions are
// procedures on this state; the console and the settings destination are
// handed in, so the same dialogue runs on any console source and sink and
// writes to a file or to memory alike. Both exist before the state is made: nothing in it is missing for
// part of the run.
struct DialogueState {
    DialogueState(Console& console, SettingsSink& settings) : console(console), settings(settings) {}

    Console& console;
    SettingsSink& settings;

    AnswerWord answer;
    std::int32_t max_delta_ping = 0;
    double strength_bonus = 0.0;
    double resistance_bonus = 0.0;
    std::int32_t remove_mode = 0;
    int accepted = 0;
    bool last_pass = false;   // a rejection of this pass ends the dialogue
    bool told_utf16 = false;  // the answers were said to look like UTF-16 text

    // The single-precision value nearest to pi, on which the preview's
    // quarter turn is computed.
    static constexpr float pi = 3.14159274F;
};

}  // namespace qelini
