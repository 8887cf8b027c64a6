#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "dialogue/console.hpp"
#include "system/byte_streams.hpp"

namespace qelini::testing {

// Console input from a string, in blocks of at most `block` bytes; with a
// `failure`, the input ends there with that reason instead of at its end.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string text, std::size_t block = 4096, std::string failure = "")
        : text_(std::move(text)), block_(block), failure_(std::move(failure)) {}

    std::size_t read(char* bytes, std::size_t size, std::string& failure) override {
        ++reads;
        const std::size_t n = std::min({size, block_, text_.size() - at_});
        std::memcpy(bytes, text_.data() + at_, n);
        at_ += n;
        if (n == 0) {
            failure = failure_;
        }
        return n;
    }
    // The rest, as a regular file shows it; none from a pipe.
    long peek_rest(std::string& rest, std::size_t limit) override {
        if (pipe) {
            return -1;
        }
        const std::size_t n = std::min(limit, text_.size() - at_);
        rest.append(text_, at_, n);
        return static_cast<long>(n);
    }
    // How many bytes the console has taken from here so far.
    std::size_t delivered() const { return at_; }
    int reads = 0;
    bool pipe = false;  // whether the input is a pipe or a terminal, not a file

private:
    std::string text_;
    std::size_t block_;
    std::string failure_;
    std::size_t at_ = 0;
};

// Console output kept in a string.
class MemorySink final : public ByteSink {
public:
    int write(std::string_view bytes) override {
        text.append(bytes);
        return 0;
    }
    std::string text;
};

// A console on memory; with `terminal`, its output stands for a terminal.
struct MemoryConsole {
    explicit MemoryConsole(const std::string& typed = "", bool terminal = false)
        : input(typed), console(input, output, errors, terminal) {}
    MemorySource input;
    MemorySink output;
    MemorySink errors;
    Console console;
};

}  // namespace qelini::testing
