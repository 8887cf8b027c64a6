#include "dialogue/console.hpp"

#include <algorithm>
#include <cstring>

#include "dialogue/input_limits.hpp"
#include "numbers/blank.hpp"

namespace qelini {
namespace {

// Text waiting beyond this is written out even without a read.
constexpr std::size_t output_block = 8192;
// Room for the screens a preset run shows before its answers are read, kept
// within one page of the heap with the allocator's own header; more text
// waiting (a long run's answers piped in at once) grows it to the block.
constexpr std::size_t screen_room = 4064;

}  // namespace

Console::Console(ByteSource& input, ByteSink& output, ByteSink& errors, bool output_is_terminal)
    : input_(input), output_(output), errors_(errors), output_is_terminal_(output_is_terminal) {
    shown_.reserve(screen_room);
}

Console::~Console() { flush(); }

void Console::show(std::string_view text) {
    shown_.append(text);
    if (shown_.size() >= output_block) {
        write_shown();
    }
}

int Console::flush() {
    write_shown();
    say_held_notes();
    return output_error_;
}

void Console::write_shown() {
    if (!shown_.empty()) {
        // The console text is for the eyes only: when it cannot be written
        // (a closed or full standard output) the answers still count.
        const int error = output_.write(shown_);
        if (output_error_ == 0) {
            output_error_ = error;
        }
        shown_.clear();
    }
}

void Console::say(std::string_view message) {
    flush();
    std::string line = "qelini: ";
    line.append(message);
    line += '\n';
    errors_.write(line);
}

void Console::say_before_next_read(std::string_view message) {
    held_notes_ += "qelini: ";
    held_notes_.append(message);
    held_notes_ += '\n';
}

void Console::say_held_notes() {
    if (!held_notes_.empty()) {
        write_shown();
        errors_.write(held_notes_);
        held_notes_.clear();
    }
}

bool Console::read_more() {
    if (ended_) {
        return false;
    }
    flush();
    if (begin_ > 0) {
        std::memmove(block_, block_ + begin_, end_ - begin_);
        end_ -= begin_;
        taken_before_block_ += begin_;
        begin_ = 0;
    }
    const std::size_t n = input_.read(block_ + end_, sizeof block_ - end_, failure_);
    if (n == 0) {
        ended_ = true;
        return false;
    }
    end_ += n;
    return true;
}

int Console::peek() {
    if (begin_ == end_ && !read_more()) {
        return -1;
    }
    if (block_[begin_] == '\0') {
        throw nul_byte_reached(taken() + 1);
    }
    return static_cast<unsigned char>(block_[begin_]);
}

void Console::take() {
    if (begin_ < end_) {
        ++begin_;
    }
}

char Console::take_non_blank() {
    say_held_notes();
    const std::uint64_t start = taken() + 1;
    std::size_t blanks = 0;
    for (int c = peek(); c != -1; c = peek()) {
        if (!is_blank(static_cast<char>(c))) {
            take();
            return static_cast<char>(c);
        }
        if (++blanks > longest_blank_run) {
            throw blanks_run_on(start);
        }
        take();
    }
    throw InputEnded{failure_};
}

std::string_view Console::look_ahead_word(std::size_t limit) {
    if (limit > sizeof block_ / 2) {
        limit = sizeof block_ / 2;
    }
    std::size_t length = 0;
    for (;;) {
        while (begin_ + length < end_ && length < limit && !is_blank(block_[begin_ + length])) {
            ++length;
        }
        if (begin_ + length < end_ || length == limit || !read_more()) {
            return {block_ + begin_, length};
        }
    }
}

Console::Unread Console::unread(std::size_t limit) {
    Unread rest;
    const std::size_t held = end_ - begin_;
    rest.bytes.assign(block_ + begin_, std::min(held, limit));
    if (ended_ || held >= limit) {
        rest.whole = ended_ && held <= limit;
        return rest;
    }
    const std::size_t room = limit - held;
    const long seen = input_.peek_rest(rest.bytes, room);
    rest.whole = seen >= 0 && static_cast<std::size_t>(seen) < room;
    return rest;
}

}  // namespace qelini
