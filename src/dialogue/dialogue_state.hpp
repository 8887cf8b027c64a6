#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string_view>

#include "settings/settings_sink.hpp"

namespace qelini {

// The one buffer every read_word fills. A word longer than its capacity keeps
// its first 255 characters; the rest of that word is read, counted and
// dropped.
class AnswerWord {
public:
    static constexpr std::size_t capacity = 255;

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

// Thrown by the reads when standard input has no further word or character:
// the dialogue cannot go on, and no record may repeat an earlier answer.
struct InputEnded {};

// Everything the dialogue works on for the whole run. The questions are
// procedures on this state; the streams and the settings destination are
// handed in, so the same dialogue runs on the console, in tests and in the
// fuzzer.
struct DialogueState {
    DialogueState(std::istream& input, std::ostream& output, std::ostream& errors)
        : input(input), output(output), errors(errors) {}

    std::istream& input;
    std::ostream& output;
    std::ostream& errors;  // diagnostics, apart from the dialogue's own texts
    SettingsSink* settings = nullptr;

    AnswerWord answer;
    std::int32_t max_delta_ping = 0;
    double strength_bonus = 0.0;
    double resistance_bonus = 0.0;
    std::int32_t remove_mode = 0;
    int accepted = 0;

    // The single-precision value nearest to pi, on which the preview's
    // quarter turn is computed.
    static constexpr float pi = 3.14159274F;
};

}  // namespace qelini
