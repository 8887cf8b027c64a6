#pragma once

// A file in memory with a descriptor to hand to the program, and a second
// one of the test's own, so that its bytes can be read after the program
// has closed the first.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace qelini::testing {

class MemoryFile {
public:
    explicit MemoryFile(const std::string& bytes = "") {
        keeper_ = memfd_create("qelini-test", MFD_CLOEXEC);
        if (keeper_ < 0 || pwrite(keeper_, bytes.data(), bytes.size(), 0) != static_cast<long>(bytes.size())) {
            throw std::runtime_error("no memory file");
        }
    }
    ~MemoryFile() { ::close(keeper_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // A descriptor of its own on the same file, at its start, for the
    // program to read, write and close.
    int descriptor() const {
        const std::string self = "/proc/self/fd/" + std::to_string(keeper_);
        const int opened = ::open(self.c_str(), O_RDWR | O_CLOEXEC);
        if (opened < 0) {
            throw std::runtime_error("cannot open the memory file again");
        }
        return opened;
    }

    std::string bytes() const {
        std::string text;
        char block[4096];
        for (off_t at = 0;;) {
            const ssize_t n = pread(keeper_, block, sizeof block, at);
            if (n <= 0) {
                return text;
            }
            text.append(block, static_cast<std::size_t>(n));
            at += n;
        }
    }

private:
    int keeper_ = -1;
};

}  // namespace qelini::testing
