#include "binary_run.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace qelini::testing {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spill(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace

BinaryRun run_binary(const std::string& typed) {
    std::string pattern = (fs::temp_directory_path() / "qelini-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    const fs::path work = pattern;
    const fs::path run_dir = work / "run";
    fs::create_directory(run_dir);
    spill(work / "stdin", typed);

    const pid_t child = fork();
    if (child == 0) {
        const int in = open((work / "stdin").c_str(), O_RDONLY);
        const int out = open((work / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open((work / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(run_dir.c_str()) != 0) {
            _exit(126);
        }
        execl(QELINI_BINARY, QELINI_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    int wait_status = 0;
    waitpid(child, &wait_status, 0);

    BinaryRun run;
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    run.output = slurp(work / "stdout");
    run.errors = slurp(work / "stderr");
    run.settings = slurp(run_dir / "qel.ini");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(run_dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        run.files += name + "\n";
    }
    fs::remove_all(work);
    return run;
}

}  // namespace qelini::testing
