#pragma once

#include <cerrno>

#include "system/descriptors.hpp"

namespace qelini::os {

// A descriptor that is closed when it goes out of scope.
class UniqueDescriptor {
public:
    UniqueDescriptor() = default;
    explicit UniqueDescriptor(int descriptor) : descriptor_(descriptor) {}
    UniqueDescriptor(UniqueDescriptor&& other) noexcept : descriptor_(other.release()) {}
    UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    UniqueDescriptor(const UniqueDescriptor&) = delete;
    UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;
    ~UniqueDescriptor() { reset(-1); }

    int get() const { return descriptor_; }
    explicit operator bool() const { return descriptor_ >= 0; }
    int release() {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return descriptor;
    }
    // Letting go of a descriptor keeps errno: it still tells why the call
    // just made failed (an open whose result replaces the one held, say).
    void reset(int descriptor) {
        if (descriptor_ >= 0) {
            const int error = errno;
            close_descriptor(descriptor_);
            errno = error;
        }
        descriptor_ = descriptor;
    }

private:
    int descriptor_ = -1;
};

}  // namespace qelini::os
