// The owner of a descriptor: whatever it holds is closed exactly when it
// lets go of it (at the end of its scope, on a reset, when another is moved
// in), and never when it hands the descriptor on.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <gtest/gtest.h>

#include "system/unique_descriptor.hpp"

namespace qelini {
namespace {

bool is_open(int descriptor) { return fcntl(descriptor, F_GETFD) != -1 || errno != EBADF; }

int open_null() { return open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(UniqueDescriptor, ClosesWhatItHoldsWhenItLetsGoAndNothingItHandsOn) {
    {
        SCOPED_TRACE("the end of its scope");
        const int held = open_null();
        ASSERT_GE(held, 0);
        { const os::UniqueDescriptor owner(held); }
        EXPECT_FALSE(is_open(held));
    }
    {
        SCOPED_TRACE("a reset to another");
        const int first = open_null();
        const int second = open_null();
        ASSERT_GE(second, 0);
        {
            os::UniqueDescriptor owner(first);
            owner.reset(second);
            EXPECT_FALSE(is_open(first));
            EXPECT_TRUE(is_open(second));
            EXPECT_EQ(owner.get(), second);
        }
        EXPECT_FALSE(is_open(second));
    }
    {
        SCOPED_TRACE("another moved in, and moved out");
        const int first = open_null();
        const int second = open_null();
        ASSERT_GE(second, 0);
        {
            os::UniqueDescriptor owner(first);
            os::UniqueDescriptor other(second);
            owner = std::move(other);
            EXPECT_FALSE(is_open(first));
            EXPECT_TRUE(is_open(second));
            const os::UniqueDescriptor taken(std::move(owner));
            EXPECT_FALSE(owner);  // a moved-from owner holds nothing
            EXPECT_TRUE(is_open(second));
        }
        EXPECT_FALSE(is_open(second));
    }
    {
        SCOPED_TRACE("handed on");
        const int held = open_null();
        ASSERT_GE(held, 0);
        int handed = -1;
        {
            os::UniqueDescriptor owner(held);
            handed = owner.release();
            EXPECT_FALSE(owner);
        }
        EXPECT_EQ(handed, held);
        EXPECT_TRUE(is_open(held));
        close(held);
    }
}

// Descriptor 0 is a descriptor like any other: an owner given standard
// input closes it.
TEST(UniqueDescriptor, ClosesDescriptorZeroToo) {
    const int saved = fcntl(0, F_DUPFD_CLOEXEC, 3);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(close(0), 0);
    ASSERT_EQ(open_null(), 0);
    {
        const os::UniqueDescriptor owner(0);
        EXPECT_TRUE(owner);
    }
    EXPECT_FALSE(is_open(0));
    ASSERT_EQ(dup2(saved, 0), 0);
    close(saved);
}

}  // namespace
}  // namespace qelini
