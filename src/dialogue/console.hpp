#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "system/byte_streams.hpp"

namespace qelini {

// Thrown by the reads when standard input has no further word or character:
// the dialogue cannot go on, and no record may repeat an earlier answer.
// `reason` says why the input ended early when it failed, else is empty.
struct InputEnded {
    std::string reason;
    std::uint64_t nul_at = 0;  // the NUL byte that ended it, counted from 1; 0 for any other end
};

// The console: text to standard output, answers from standard input, and the
// program's own messages on standard error. The text is kept in a buffer of
// its own and written out before every read that can wait (so a prompt is on
// the screen before the program waits), before every message, and at the
// end; input is read in blocks.
class Console {
public:
    static constexpr std::size_t input_block = 4096;

    // `output_is_terminal`: whether `output` is a terminal, as whoever made
    // the console found out; the console asks no system itself.
    Console(ByteSource& input, ByteSink& output, ByteSink& errors, bool output_is_terminal = false);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Whether the output is a terminal: a mode that prints a file's values
    // keeps that terminal from acting on their bytes.
    bool output_is_terminal() const { return output_is_terminal_; }

    // Writes a text as it stands: no line break added.
    void show(std::string_view text);
    // Writes the text shown so far; returns 0, or the errno of the first
    // write of the console text that failed during the run.
    int flush();
    // One line on standard error, "qelini: " and `message`, after the text
    // shown so far.
    void say(std::string_view message);
    // The same line, held until the next answer is read (or the text is
    // flushed): for a note on an answer after which the screen is cleared, so
    // that it is written below the next screen rather than scrolled away.
    void say_before_next_read(std::string_view message);

    // Takes the next character that is not whitespace; throws InputEnded when
    // none is left, when a NUL byte is reached, or when the whitespace before
    // it runs past longest_blank_run bytes (input_limits.hpp).
    char take_non_blank();
    // The next character without taking it, or -1 at the end of the input.
    // A NUL byte there throws InputEnded: no answer holds one. Bytes read
    // ahead but not yet reached count for nothing.
    int peek();
    // Takes the character peek() showed.
    void take();
    // Up to `limit` characters that follow, up to the next whitespace or the
    // end of the input, without taking them.
    std::string_view look_ahead_word(std::size_t limit);
    // How many bytes of standard input have been taken so far.
    std::uint64_t taken() const { return taken_before_block_ + begin_; }

    // What follows the last character taken, at most `limit` bytes, without
    // taking it: the characters read but not taken, then those after them
    // when the input can show them without a read (the rest of a regular
    // file). `whole` when that is all the input holds.
    struct Unread {
        std::string bytes;
        bool whole = false;
    };
    Unread unread(std::size_t limit);

private:
    // Makes room and reads the next block; false at the end of the input.
    bool read_more();
    // Writes the text shown so far, without the held notes.
    void write_shown();
    void say_held_notes();

    ByteSource& input_;
    ByteSink& output_;
    ByteSink& errors_;
    std::string shown_;
    std::string held_notes_;
    bool output_is_terminal_;
    int output_error_ = 0;
    char block_[input_block];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t taken_before_block_ = 0;  // bytes taken and moved out of the block
    bool ended_ = false;
    std::string failure_;
};

}  // namespace qelini
