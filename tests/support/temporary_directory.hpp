#pragma once

// A directory of a test's own under the system's temporary folder, removed
// with everything in it when the test is done; and a fixture that runs each
// test inside one, as its current directory. Every test that needs a
// directory of its own takes one of these rather than calling mkdtemp.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace qelini::testing {

class TemporaryDirectory {
public:
    explicit TemporaryDirectory(const std::string& prefix = "qelini-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed for " + pattern);
        }
        path_ = pattern;
    }
    // Whatever modes a test left on the directories inside (one that may not
    // be written, say), they are opened up first so that all of it goes.
    ~TemporaryDirectory() {
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
            }
        }
        fs::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Each test starts in a fresh temporary directory, `top_`, and goes back to
// where it was afterwards, so that relative names stay inside the test's own.
class InTemporaryDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(top_.path());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    TemporaryDirectory top_;
    std::filesystem::path previous_;
};

}  // namespace qelini::testing
