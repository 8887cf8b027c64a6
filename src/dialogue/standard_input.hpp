#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

namespace qelini {

// The console's input in a real run: standard input's descriptor, read in
// blocks. Every way a read can fail is settled here: an interrupted read is
// retried, a descriptor that is not ready (a non-blocking pipe) is waited
// for, and any other failure ends the input exactly like its end at that
// point; failure() then tells why.
class StandardInput final : public std::streambuf {
public:
    // How a block is read: read(2) in a real run; the fuzzer puts failures in
    // here. Returns the bytes read, 0 at the end, or -1 with errno set.
    using BlockRead = long (*)(int descriptor, char* bytes, std::size_t size);
    static long system_read(int descriptor, char* bytes, std::size_t size);

    explicit StandardInput(int descriptor = 0, BlockRead block_read = system_read);

    // Why the input ended early ("cannot read standard input: ..."), or
    // empty when it has not failed.
    const std::string& failure() const { return failure_; }

protected:
    int_type underflow() override;

private:
    int descriptor_;
    BlockRead block_read_;
    char block_[4096];
    std::string failure_;
};

}  // namespace qelini
