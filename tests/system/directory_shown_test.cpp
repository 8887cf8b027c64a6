// How the messages name the current directory: its path as it stands, quoted
// when it holds bytes a terminal would act on, or "the current directory"
// when it has no path any more.
#include "settings/directory_shown.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "fault_plan.hpp"
#include "system/current_directory.hpp"
#include "temporary_directory.hpp"

namespace qelini {
namespace {

namespace fs = std::filesystem;

// Runs `check` in a fresh directory named `name` under /tmp.
template <typename Check>
void in_directory_named(const std::string& name, Check check) {
    const testing::TemporaryDirectory parent("qelini-shown");
    const fs::path directory = parent / name;
    fs::create_directory(directory);
    const fs::path previous = fs::current_path();
    fs::current_path(directory);
    check(directory);
    fs::current_path(previous);
}

TEST(DirectoryShown, NamesThePathQuotedWhenItHoldsBytesATerminalActsOn) {
    in_directory_named("~game-dir_2.0~", [](const fs::path& directory) {
        EXPECT_EQ(current_directory_shown(), directory.string()) << "~ is printable ASCII";
    });
    // As a file's name is: between single quotes when it holds a space, a
    // quote, a backslash or a byte that is not printable ASCII.
    const struct {
        const char* name;
        const char* shown;
    } quoted_rows[] = {
        {"plain game dir", "/plain game dir'"}, {"two\nlines", "/two\\x0alines'"},
        {"caf\xc3\xa9", "/caf\\xc3\\xa9'"},     {"it's", "/it\\'s'"},
        {"say \"hi\"", "/say \"hi\"'"},         {"back\\slash", "/back\\\\slash'"},
    };
    for (const auto& row : quoted_rows) {
        in_directory_named(row.name, [&row](const fs::path& directory) {
            const std::string expected =
                std::string(1, '\'').append(directory.parent_path().string()).append(row.shown);
            EXPECT_EQ(current_directory_shown(), expected) << row.name;
        });
    }
    in_directory_named("gone", [](const fs::path& directory) {
        fs::remove(directory);
        EXPECT_EQ(current_directory_shown(), "the current directory");
    });
}

// The path comes through the system's getcwd: a buffer too short for it is
// grown, and a directory the system cannot name is named in words.
TEST(DirectoryShown, ThePathAsTheSystemGivesIt) {
    using testing::Call;
    in_directory_named("game", [](const fs::path& directory) {
        const testing::FaultPlan plan({{.call = Call::current_directory, .nth = 1, .error = ERANGE}});
        EXPECT_EQ(current_directory_shown(), directory.string()) << "a longer buffer is tried";
        EXPECT_EQ(plan.made(Call::current_directory), 2);
    });
    // Paths around and far past the first buffer's size (and the system's
    // longest path, reached step by step), given whole.
    for (const std::size_t length : {200, 255, 256, 300, 511, 512, 4095, 4096, 5000}) {
        in_directory_named("game", [length](const fs::path& directory) {
            std::string expected = directory.string();
            while (expected.size() < length) {
                const std::string step(std::min<std::size_t>(99, length - expected.size() - 1), 'd');
                fs::create_directory(step);
                fs::current_path(step);
                expected += "/" + step;
            }
            ASSERT_EQ(expected.size(), length);
            std::string path;
            EXPECT_EQ(os::current_directory(path), 0) << length;
            EXPECT_EQ(path, expected) << length;
            fs::current_path(directory);
        });
    }
    in_directory_named("game", [](const fs::path&) {
        const testing::FaultPlan plan({{.call = Call::current_directory, .error = EACCES}});
        EXPECT_EQ(current_directory_shown(), "the current directory");
    });
    // Underneath, the failure's errno, at the first try; one without an errno
    // is still a failure.
    const struct {
        int error;
        int returned;
    } failures[] = {{EACCES, EACCES}, {ENOENT, ENOENT}, {testing::errno_untouched, EIO}};
    for (const auto& row : failures) {
        in_directory_named("game", [&row](const fs::path&) {
            const testing::FaultPlan plan({{.call = Call::current_directory, .error = row.error}});
            std::string path = "before";
            errno = 0;
            EXPECT_EQ(os::current_directory(path), row.returned) << row.error;
            EXPECT_EQ(plan.made(Call::current_directory), 1) << "only a buffer too short is tried again";
        });
    }
}

}  // namespace
}  // namespace qelini
