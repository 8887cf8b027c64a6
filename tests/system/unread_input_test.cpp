// The rest of standard input seen without taking it: only of a regular
// file, from its current offset, which stays where it was.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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

    ASSERT_EQ(lseek(descriptor, 0, SEEK_SET), 0);
    EXPECT_EQ(os::unread_input(descriptor, rest, sizeof rest), 9) << "at the start, the whole file";
    EXPECT_EQ(std::string(rest, 9), "1 0 extra");
    EXPECT_EQ(lseek(descriptor, 0, SEEK_CUR), 0) << "the offset moved";

    ASSERT_EQ(lseek(descriptor, 0, SEEK_END), 9);
    EXPECT_EQ(os::unread_input(descriptor, rest, sizeof rest), 0) << "at the end";
    close(descriptor);
}

// How the system hands the rest over in one row: in pieces, interrupted
// before each, or failing after some.
struct ReadPlan {
    std::size_t piece;               // at most this many bytes a call
    bool interrupted_before_each;    // EINTR before every piece
    int pieces_before_failure = -1;  // then EIO; -1: none
};

const std::string file_text = "1 0 extra answers";
ReadPlan read_plan;
int pieces = 0;
int calls = 0;
bool interrupted = false;

long planned_read(int, char* bytes, std::size_t size, long long offset) {
    if (++calls > 1000) {
        errno = ENOTRECOVERABLE;  // a reader that never stops
        return -1;
    }
    if (read_plan.interrupted_before_each && !interrupted) {
        interrupted = true;
        errno = EINTR;
        return -1;
    }
    interrupted = false;
    if (pieces == read_plan.pieces_before_failure) {
        errno = EIO;
        return -1;
    }
    ++pieces;
    const std::size_t at = static_cast<std::size_t>(offset);
    const std::size_t n = std::min({size, read_plan.piece, file_text.size() - std::min(at, file_text.size())});
    std::memcpy(bytes, file_text.data() + at, n);
    return static_cast<long>(n);
}

// The rest is whole however the system hands it over, and not the rest at
// all when a read of it fails part of the way.
TEST(UnreadInput, TheRestIsWholeHoweverItIsReadAndNoneOfItWhenAReadFails) {
    char name[] = "/tmp/qelini-unread-XXXXXX";
    const int descriptor = mkstemp(name);
    ASSERT_GE(descriptor, 0);
    unlink(name);
    ASSERT_EQ(write(descriptor, file_text.data(), file_text.size()), static_cast<long>(file_text.size()));
    ASSERT_EQ(lseek(descriptor, 4, SEEK_SET), 4);
    const struct {
        const char* name;
        ReadPlan plan;
        long seen;  // -1: the rest cannot be seen
        std::size_t asked = 32;
    } rows[] = {
        {"in one piece", {64, false}, 13},
        {"a byte a read", {1, false}, 13},
        {"three bytes a read, each interrupted first", {3, true}, 13},
        {"interrupted, then in one piece", {64, true}, 13},
        {"three bytes a read, fewer asked for than there are", {3, false}, 5, 5},
        {"a failure at the first read", {64, false, 0}, -1},
        {"a failure after two pieces", {4, true, 2}, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        read_plan = row.plan;
        pieces = 0;
        calls = 0;
        interrupted = false;
        char rest[32] = {};
        const long seen = os::unread_input(descriptor, rest, row.asked, planned_read);
        EXPECT_EQ(seen, row.seen);
        if (row.seen > 0) {
            std::string expected = file_text.substr(4, static_cast<std::size_t>(row.seen));
            expected.resize(sizeof rest, '\0');
            EXPECT_EQ(std::string(rest, sizeof rest), expected) << "the rest, and nothing past it";
        }
        EXPECT_LT(calls, 1000) << "the reads never ended";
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
