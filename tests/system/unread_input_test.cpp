// The rest of standard input seen without taking it: only of a regular
// file, from its current offset, which stays where it was.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fault_plan.hpp"
#include "memory_file.hpp"
#include "system/unread_input.hpp"

namespace qelini {
namespace {

using testing::Call;
using testing::Fault;

TEST(UnreadInput, ARegularFileShowsItsRestFromTheOffsetAndKeepsTheOffset) {
    const testing::MemoryFile file("1 0 extra");
    const int descriptor = file.descriptor();
    ASSERT_EQ(lseek(descriptor, 4, SEEK_SET), 4);

    char rest[16] = {};
    EXPECT_EQ(os::unread_input(descriptor, rest, sizeof rest), 5);
    EXPECT_EQ(std::string(rest, 5), "extra");
    EXPECT_EQ(lseek(descriptor, 0, SEEK_CUR), 4) << "the offset moved";
    EXPECT_EQ(os::unread_input(descriptor, rest, 3), 3) << "no more than asked for";
    EXPECT_EQ(std::string(rest, 3), "ext");

    ASSERT_EQ(lseek(descriptor, 0, SEEK_SET), 0);
    EXPECT_EQ(os::unread_input(descriptor, rest, sizeof rest), 9) << "at the start, the whole file";
    EXPECT_EQ(std::string(rest, 9), "1 0 extra");
    EXPECT_EQ(lseek(descriptor, 0, SEEK_CUR), 0) << "the offset moved";

    ASSERT_EQ(lseek(descriptor, 0, SEEK_END), 9);
    EXPECT_EQ(os::unread_input(descriptor, rest, sizeof rest), 0) << "at the end";
    close(descriptor);
}

// The rest is whole however the system hands it over (in pieces,
// interrupted before each), and not the rest at all when a read of it fails
// part of the way.
TEST(UnreadInput, TheRestIsWholeHoweverItIsReadAndNoneOfItWhenAReadFails) {
    const std::string file_text = "1 0 extra answers";
    const testing::MemoryFile file(file_text);
    const int descriptor = file.descriptor();
    ASSERT_EQ(lseek(descriptor, 4, SEEK_SET), 4);
    const auto pieces = [](std::size_t size) { return Fault{.call = Call::pread, .at_most = size}; };
    const Fault interrupted_before_each{.call = Call::pread, .nth = 1, .times = 0, .every = 2, .error = EINTR};
    // A reader that never stops is stopped here.
    const Fault endless{.call = Call::pread, .nth = 1000, .times = 0, .error = ENOTRECOVERABLE};
    const struct {
        const char* name;
        std::vector<Fault> plan;
        long seen;  // -1: the rest cannot be seen
        std::size_t asked = 32;
    } rows[] = {
        {"in one piece", {pieces(64), endless}, 13},
        {"a byte a read", {pieces(1), endless}, 13},
        {"three bytes a read, each interrupted first", {pieces(3), interrupted_before_each, endless}, 13},
        {"interrupted, then in one piece", {pieces(64), interrupted_before_each, endless}, 13},
        {"three bytes a read, fewer asked for than there are", {pieces(3), endless}, 5, 5},
        {"a failure at the first read", {{.call = Call::pread, .nth = 1, .error = EIO}}, -1},
        {"a failure after two pieces",
         {{.call = Call::pread, .nth = 6, .error = EIO}, pieces(4), interrupted_before_each},
         -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        char rest[32] = {};
        const testing::FaultPlan plan(row.plan);
        const long seen = os::unread_input(descriptor, rest, row.asked);
        EXPECT_EQ(seen, row.seen);
        if (row.seen > 0) {
            std::string expected = file_text.substr(4, static_cast<std::size_t>(row.seen));
            expected.resize(sizeof rest, '\0');
            EXPECT_EQ(std::string(rest, sizeof rest), expected) << "the rest, and nothing past it";
        }
        EXPECT_LT(plan.made(Call::pread), 1000) << "the reads never ended";
        EXPECT_EQ(lseek(descriptor, 0, SEEK_CUR), 4) << "the offset moved";
    }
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
