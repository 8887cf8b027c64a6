// How the messages name the current directory: its path as it stands, quoted
// when it holds bytes a terminal would act on, or "the current directory"
// when it has no path any more.
#include "settings/directory_shown.hpp"

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace qelini {
namespace {

namespace fs = std::filesystem;

// Runs `check` in a fresh directory named `name` under /tmp.
template <typename Check>
void in_directory_named(const std::string& name, Check check) {
    char pattern[] = "/tmp/qelini-shown-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path parent = pattern;
    const fs::path directory = parent / name;
    fs::create_directory(directory);
    const fs::path previous = fs::current_path();
    fs::current_path(directory);
    check(directory);
    fs::current_path(previous);
    fs::remove_all(parent);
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

}  // namespace
}  // namespace qelini
