// Runs the program once in a fresh empty directory and compares what it did
// with the fixtures of one case folder, byte for byte.
//
//   qelini_golden_case CASE_DIR
//
// The case folder holds the files below and nothing else; each is optional,
// but at least one expected_* file must be there (what is absent is not
// compared, so a case states only what it is about):
//   stdin              bytes given to the program (absent: none)
//   arguments          the program's arguments, one per line
//   setup              bash run in the directory before the program
//   unprivileged       present: the setup and the program run as nobody when
//                      the tests run as root
//   windows            present: the case also runs on the Windows build
//   expected_status    the exit status
//   expected_stdout    standard output
//   expected_stdout_windows
//                      standard output of the Windows build, where it differs
//                      (a run there ends its lines in CR LF)
//   expected_stderr    standard error
//   expected_qel.ini   qel.ini afterwards, which must then be a file (not
//                      absent, a directory, a device or a link: those have
//                      no bytes to compare)
//   expected_files     the names in the directory afterwards, one per line
//
// Environment: QELINI_CRLF=1 expects every line end of the expected files as
// CR LF (Windows text files and console); QELINI_RECORD=1 writes what the run
// did into the expected_* files the case folder has, or into all of them for
// a folder that has none yet, instead of comparing (review the diff before
// committing). Exit status 77 means skipped.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "binary_run.hpp"
#include "file_bytes.hpp"
#include "first_difference.hpp"
#include "line_ends.hpp"

namespace {

namespace fs = std::filesystem;
using qelini::testing::BinaryRun;
using qelini::testing::Entry;
using qelini::testing::RunOptions;
using qelini::testing::slurp;

bool environment_flag(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::string(value) == "1";
}

std::string with_line_ends(std::string text) {
    return environment_flag("QELINI_CRLF") ? qelini::testing::with_crlf(text) : text;
}

// The bytes as od -c would show them around the first difference.
std::string show_difference(const std::string& expected, const std::string& actual) {
    const std::size_t at = qelini::testing::first_difference(expected, actual);
    auto excerpt = [at](const std::string& text) {
        const std::size_t from = at > 40 ? at - 40 : 0;
        std::string shown;
        for (const char c : text.substr(from, 80)) {
            if (c == '\n') {
                shown += "\\n";
            } else if (c == '\r') {
                shown += "\\r";
            } else if (c == '\t') {
                shown += "\\t";
            } else {
                shown += c;
            }
        }
        return shown;
    };
    return "  first difference at byte " + std::to_string(at) + "\n  expected: " + excerpt(expected) +
           "\n  actual:   " + excerpt(actual) + "\n";
}

// False, with the reason on standard error, when the file was not written.
bool write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    out.close();
    if (!out) {
        std::cerr << "qelini_golden_case: cannot write " << path.string() << "\n";
        return false;
    }
    return true;
}

// The files a case folder may hold; anything else is a misspelling that
// would leave its contents unchecked.
const std::set<std::string> inputs = {"stdin",        "arguments", "setup",
                                      "unprivileged", "windows",   "expected_stdout_windows"};
const std::set<std::string> expectations = {"expected_status", "expected_stdout", "expected_stderr", "expected_qel.ini",
                                            "expected_files"};

// Empty when the folder is a case, else what is wrong with it. A folder being
// recorded need not have expectations yet.
std::string case_folder_fault(const fs::path& case_dir, bool recording) {
    std::error_code error;
    if (!fs::is_directory(case_dir, error)) {
        return "no case folder " + case_dir.string();
    }
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(case_dir)) {
        const std::string name = entry.path().filename().string();
        if (expectations.count(name) != 0) {
            ++compared;
        } else if (inputs.count(name) == 0) {
            return "unknown file " + name + " in " + case_dir.string();
        }
    }
    return compared == 0 && !recording ? "nothing to compare in " + case_dir.string() + " (no expected_* file)" : "";
}

std::set<std::string> expectations_in(const fs::path& case_dir) {
    std::set<std::string> present;
    for (const auto& name : expectations) {
        if (fs::exists(fs::symlink_status(case_dir / name))) {
            present.insert(name);
        }
    }
    return present;
}

// "a directory", "a link", ...: what qel.ini was after a run that did not
// leave it a file.
std::string described(Entry entry) {
    switch (entry) {
        case Entry::absent: return "absent";
        case Entry::file: return "a file";
        case Entry::directory: return "a directory";
        case Entry::link: return "a link";
        case Entry::device: return "a device";
        case Entry::other: return "neither a file, a directory, a link nor a device";
    }
    return "";
}

// Writes what the run did into the expectations the case has, or into all of
// them for a case that has none yet, so that recording every case again
// adds nothing. qel.ini's bytes are kept only where the run left a file; an
// expected_qel.ini where it did not is removed.
bool record(const fs::path& case_dir, const BinaryRun& run) {
    std::set<std::string> recorded = expectations_in(case_dir);
    const bool new_case = recorded.empty();
    if (new_case) {
        recorded = expectations;
    }
    const std::map<std::string, std::string> results = {
        {"expected_status", std::to_string(run.status) + "\n"},
        {"expected_stdout", run.output},
        {"expected_stderr", run.errors},
        {"expected_qel.ini", run.settings},
        {"expected_files", run.files},
    };
    bool written = true;
    for (const auto& name : recorded) {
        if (name == "expected_qel.ini" && run.settings_entry != Entry::file) {
            if (!new_case) {
                fs::remove(case_dir / name);
                std::cerr << "qelini_golden_case: removed " << (case_dir / name).string() << ": qel.ini is "
                          << described(run.settings_entry) << " after the run\n";
            }
            continue;
        }
        written = write_file(case_dir / name, results.at(name)) && written;
    }
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: qelini_golden_case CASE_DIR\n";
        return 2;
    }
    const fs::path case_dir = argv[1];
    const bool recording = environment_flag("QELINI_RECORD");
    if (const std::string fault = case_folder_fault(case_dir, recording); !fault.empty()) {
        std::cout << "FAIL: " << fault << "\n";
        return 1;
    }
    auto has = [&](const char* name) { return fs::exists(case_dir / name); };
    auto read = [&](const char* name) { return slurp(case_dir / name); };

    RunOptions options;
    options.setup = has("setup") ? read("setup") : "";
    options.unprivileged = has("unprivileged");
    if (has("arguments")) {
        std::istringstream lines(read("arguments"));
        for (std::string line; std::getline(lines, line);) {
            options.arguments.push_back(line);
        }
    }
    BinaryRun run;
    try {
        run = qelini::testing::run_binary(has("stdin") ? read("stdin") : "", options);
    } catch (const qelini::testing::RunSkipped& skipped) {
        std::cout << "SKIP: " << skipped.what() << "\n";
        return 77;
    }

    if (recording) {
        return record(case_dir, run) ? 0 : 1;
    }

    int failures = 0;
    auto compare = [&](const char* name, const std::string& expected, const std::string& actual) {
        if (expected != actual) {
            std::cout << "FAIL: " << name << " differs\n" << show_difference(expected, actual);
            ++failures;
        }
    };
    if (has("expected_status")) {
        compare("exit status", read("expected_status"), std::to_string(run.status) + "\n");
    }
    if (environment_flag("QELINI_CRLF") && has("expected_stdout_windows")) {
        compare("standard output", with_line_ends(read("expected_stdout_windows")), run.output);
    } else if (has("expected_stdout")) {
        compare("standard output", with_line_ends(read("expected_stdout")), run.output);
    }
    if (has("expected_stderr")) {
        compare("standard error", with_line_ends(read("expected_stderr")), run.errors);
    }
    if (has("expected_qel.ini")) {
        if (run.settings_entry == Entry::file) {
            compare("qel.ini", with_line_ends(read("expected_qel.ini")), run.settings);
        } else {
            // Such a qel.ini has no bytes: an empty expectation would pass
            // whatever it is.
            std::cout << "FAIL: expected_qel.ini is there, but qel.ini is " << described(run.settings_entry)
                      << " after the run: only a file's bytes are compared\n";
            ++failures;
        }
    }
    if (has("expected_files")) {
        compare("the directory's names", read("expected_files"), run.files);
    }
    return failures == 0 ? 0 : 1;
}
