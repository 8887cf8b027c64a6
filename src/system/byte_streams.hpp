#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qelini {

// Where the console's bytes come from: standard input, or memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to `size` bytes into `bytes`; returns how many, 0 at the end.
    // A failure ends the input like its end and says why in `failure`.
    virtual std::size_t read(char* bytes, std::size_t size, std::string& failure) = 0;
    // Up to `limit` of the bytes that read() would deliver next, appended to
    // `rest` without taking them, when they can be seen without waiting (the
    // rest of a regular file): how many (0 at the end), or -1 when they
    // cannot.
    virtual long peek_rest(std::string& /*rest*/, std::size_t /*limit*/) { return -1; }
};

// Where the console's bytes go: standard output or error, or memory.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all of `bytes`; returns 0, or the errno of the failure.
    virtual int write(std::string_view bytes) = 0;
};

// A descriptor read in blocks through the system layer.
class DescriptorSource final : public ByteSource {
public:
    explicit DescriptorSource(int descriptor) : descriptor_(descriptor) {}
    std::size_t read(char* bytes, std::size_t size, std::string& failure) override;
    long peek_rest(std::string& rest, std::size_t limit) override;

private:
    int descriptor_;
    bool failed_ = false;  // a failed descriptor is not read again
};

// A descriptor written through the system layer.
class DescriptorSink final : public ByteSink {
public:
    explicit DescriptorSink(int descriptor) : descriptor_(descriptor) {}
    int write(std::string_view bytes) override;

private:
    int descriptor_;
};

// A standard stream that was closed when the program started: read and
// written as a closed descriptor would be (EBADF), whatever now stands on it.
class ClosedSource final : public ByteSource {
public:
    std::size_t read(char* bytes, std::size_t size, std::string& failure) override;
};

class ClosedSink final : public ByteSink {
public:
    int write(std::string_view bytes) override;
};

}  // namespace qelini
