// The standard descriptors closed at the start get /dev/null before anything
// else is opened, and the program remembers which were closed; where
// /dev/null cannot be opened, or is no character device, it says why.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fault_plan.hpp"
#include "file_bytes.hpp"
#include "system/standard_streams.hpp"
#include "temporary_directory.hpp"

namespace qelini {
namespace {

using testing::Call;

// What a descriptor is after the filling: c a character device, f another
// file, - closed.
char kind_of(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        return '-';
    }
    return S_ISCHR(status.st_mode) ? 'c' : 'f';
}

TEST(StandardStreams, ClosedOnesGetDevNullAndAreRemembered) {
    const testing::TemporaryDirectory temporary("qelini-streams");
    const std::string regular = (temporary / "not-a-device").string();
    testing::put(regular, "");
    const struct {
        const char* name;
        std::vector<int> closed;
        std::vector<testing::Fault> faults;  // an open that reaches nothing stands for a file that is no device
        std::string seen;                    // closed as found, then the errno, then each descriptor's kind
    } rows[] = {
        {"none closed", {}, {}, "000 0 fff"},
        {"standard error closed", {2}, {}, "001 0 ffc"},
        {"standard input closed", {0}, {}, "100 0 cff"},
        {"every one closed", {0, 1, 2}, {}, "111 0 ccc"},
        {"/dev/null cannot be opened",
         {1},
         {{.call = Call::open_by_name, .error = EACCES}},
         std::string("010 ").append(std::to_string(EACCES)).append(" f-f")},
        {"/dev/null is no character device",
         {2},
         {{.call = Call::open_by_name, .instead = ""}},
         std::string("001 ").append(std::to_string(ENODEV)).append(" fff")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<testing::Fault> faults = row.faults;
        for (testing::Fault& fault : faults) {
            if (fault.instead != nullptr) {
                fault.instead = regular.c_str();
            }
        }
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const int opened_file = open(regular.c_str(), O_RDONLY);
        const pid_t child = fork();
        if (child == 0) {
            // Standard streams of the child's own: files, and the ones the row closes.
            const int target = fcntl(report[1], F_DUPFD, 10);
            for (int descriptor = 0; descriptor <= 2; ++descriptor) {
                dup2(opened_file, descriptor);
            }
            for (const int descriptor : row.closed) {
                close(descriptor);
            }
            os::StandardStreams found;
            {
                const testing::FaultPlan plan(faults);
                found = os::fill_closed_standard_streams();
            }
            std::string seen;
            for (const bool closed : found.closed) {
                seen += closed ? '1' : '0';
            }
            seen.append(1, ' ').append(std::to_string(found.error)).append(1, ' ');
            for (int descriptor = 0; descriptor <= 2; ++descriptor) {
                seen += kind_of(descriptor);
            }
            _exit(write(target, seen.data(), seen.size()) == static_cast<long>(seen.size()) ? 0 : 1);
        }
        close(report[1]);
        close(opened_file);
        char bytes[64];
        const long n = read(report[0], bytes, sizeof bytes);
        close(report[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(std::string(bytes, n > 0 ? static_cast<std::size_t>(n) : 0), row.seen);
    }
}

}  // namespace
}  // namespace qelini
