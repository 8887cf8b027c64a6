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

    // What a look shows, appended to what was there before it.
    const auto look = [descriptor](std::size_t limit) {
        std::string rest = "<";
        const long seen = os::unread_input(descriptor, rest, limit);
        return std::to_string(seen) + rest;
    };
    EXPECT_EQ(look(16), "5<extra");
    EXPECT_EQ(lseek(descriptor, 0, SEEK_CUR), 4) << "the offset moved";
    EXPECT_EQ(look(3), "3<ext") << "no more than asked for";
    EXPECT_EQ(look(5), "5<extra") << "exactly as many as there are";

    ASSERT_EQ(lseek(descriptor, 0, SEEK_SET), 0);
    EXPECT_EQ(look(1 << 20), "9<1 0 extra") << "at the start, the whole file";
    EXPECT_EQ(lseek(descriptor, 0, SEEK_CUR), 0) << "the offset moved";

    {
        // As much room as the status gives and a byte: the rest in one read,
        // and one more that finds its end.
        const testing::FaultPlan counted;
        EXPECT_EQ(look(1 << 20), "9<1 0 extra");
        EXPECT_EQ(counted.made(Call::pread), 2);
    }

    ASSERT_EQ(lseek(descriptor, 0, SEEK_END), 9);
    EXPECT_EQ(look(16), "0<") << "at the end";
    ASSERT_EQ(lseek(descriptor, 20, SEEK_SET), 20);
    EXPECT_EQ(look(16), "0<") << "past the end";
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
        {"the offset cannot be told", {{.call = Call::seek, .nth = 1, .error = EOVERFLOW}}, -1},
        {"a failure after two pieces",
         {{.call = Call::pread, .nth = 6, .error = EIO}, pieces(4), interrupted_before_each},
         -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string rest = "before";
        const testing::FaultPlan plan(row.plan);
        const long seen = os::unread_input(descriptor, rest, row.asked);
        EXPECT_EQ(seen, row.seen);
        const std::string expected =
            "before" + (row.seen > 0 ? file_text.substr(4, static_cast<std::size_t>(row.seen)) : "");
        EXPECT_EQ(rest, expected) << "the rest, and nothing past it";
        EXPECT_LT(plan.made(Call::pread), 1000) << "the reads never ended";
        EXPECT_EQ(lseek(descriptor, 0, SEEK_CUR), 4) << "the offset moved";
    }
    close(descriptor);
}

// The file the next test makes grow between the look at its size and the
// reads of its rest.
int growing = -1;

// The size the status gave is where the reads begin, not where they end: a
// rest that grew meanwhile, past any first guess, is seen up to the limit.
TEST(UnreadInput, ARestThatGrewAfterItsSizeWasTakenIsSeenWhole) {
    const std::string grown_by(300000, 'a');
    for (const std::size_t limit : {std::size_t{1} << 20, std::size_t{200001}, std::size_t{8}, std::size_t{4}}) {
        SCOPED_TRACE(limit);
        const testing::MemoryFile file("1 0 ");
        growing = file.descriptor();
        ASSERT_EQ(lseek(growing, 2, SEEK_SET), 2);
        const testing::FaultPlan plan({{.call = Call::status, .after = [] {
                                            const std::string more(300000, 'a');
                                            ASSERT_EQ(pwrite(growing, more.data(), more.size(), 4),
                                                      static_cast<ssize_t>(more.size()));
                                        }}});
        std::string rest;
        const std::string expected = ("0 " + grown_by).substr(0, limit);
        EXPECT_EQ(os::unread_input(growing, rest, limit), static_cast<long>(expected.size()));
        EXPECT_EQ(rest, expected);
        EXPECT_TRUE(plan.every_fault_reached());
        close(growing);
    }
}

TEST(UnreadInput, APipeADeviceOrABadDescriptorShowNothing) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "extra", 5), 5);
    std::string rest;
    EXPECT_EQ(os::unread_input(ends[0], rest, 16), -1);
    char held[16];
    EXPECT_EQ(read(ends[0], held, sizeof held), 5) << "the pipe still holds what was in it";
    close(ends[0]);
    close(ends[1]);

    const int null = open("/dev/null", O_RDONLY);
    ASSERT_GE(null, 0);
    EXPECT_EQ(os::unread_input(null, rest, 16), -1);
    close(null);
    EXPECT_EQ(os::unread_input(null, rest, 16), -1) << "a closed descriptor";
    EXPECT_EQ(rest, "");
}

}  // namespace
}  // namespace qelini
