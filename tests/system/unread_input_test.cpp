// The rest of standard input seen without taking it: only of a regular
// file, from its current offset, which stays where it was.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "system/unread_input.hpp"

namespace qelini {
namespace {

TEST(UnreadInput, ARegularFileShowsItsRestFromTheOffsetAndKeepsTheOffset) {
    char name[] = "/tmp/qelini-unread-XXXXXX";
    const int descriptor = mkstemp(name);
    ASSERT_GE(descriptor, 0);
    unlink(name);
    ASSERT_EQ(write(descriptor, "1 0 extra", 9), 9);
    ASSERT_EQ(lseek(descriptor, 4, SEEK_SET), 4);

    char rest[16] = {};
    EXPECT_EQ(os::unread_input(descriptor, rest, sizeof rest), 5);
    EXPECT_EQ(std::string(rest, 5), "extra");
    EXPECT_EQ(lseek(descriptor, 0, SEEK_CUR), 4) << "the offset moved";
    EXPECT_EQ(os::unread_input(descriptor, rest, 3), 3) << "no more than asked for";
    EXPECT_EQ(std::string(rest, 3), "ext");

    ASSERT_EQ(lseek(descriptor, 0, SEEK_END), 9);
    EXPECT_EQ(os::unread_input(descriptor, rest, sizeof rest), 0) << "at the end";
    close(descriptor);
}

TEST(UnreadInput, APipeADeviceOrABadDescriptorShowNothing) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "extra", 5), 5);
    char rest[16];
    EXPECT_EQ(os::unread_input(ends[0], rest, sizeof rest), -1);
    EXPECT_EQ(read(ends[0], rest, sizeof rest), 5) << "the pipe still holds what was in it";
    close(ends[0]);
    close(ends[1]);

    const int null = open("/dev/null", O_RDONLY);
    ASSERT_GE(null, 0);
    EXPECT_EQ(os::unread_input(null, rest, sizeof rest), -1);
    close(null);
    EXPECT_EQ(os::unread_input(null, rest, sizeof rest), -1) << "a closed descriptor";
}

}  // namespace
}  // namespace qelini
