// Faults around the program, through the built binary: console streams that
// fail, settings files that must not or cannot be written, and a run stopped
// from outside.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "binary_run.hpp"
#include "sample_answers.hpp"

namespace qelini {
namespace {

namespace fs = std::filesystem;
using testing::accepted_pass;
using testing::accepted_records;
using testing::InteractiveRun;
using testing::later_answers;
using testing::later_records;
using testing::run_binary;
using testing::RunOptions;
using Input = RunOptions::Input;
using Output = RunOptions::Output;

const std::string preset_answers = "1" + later_answers;
const std::string preset_records = "gamemode 1\n" + later_records;
const std::string custom_answers = "x" + accepted_pass + later_answers;
const std::string custom_records = accepted_records + later_records;
const std::string banner =
    std::string(24, '\n') +
    "Welcome to the QEL.INI file creator\n\nqelini, written by the qelini developers\n\n"
    "This will overwrite any QEL.INI file in the current path\nTHIS SHOULD ONLY BE USED ON QEL v0.92 AND ABOVE!!\n\n";
const std::string input_ended = "qelini: input ended before the dialogue was complete";
const std::string answers_kept = "; qel.ini holds only the answers given so far\n";

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A directory of the test's own, outside the run directory, for the targets
// of links and other things the program must leave alone or write.
struct Outside {
    Outside() {
        std::string pattern = (fs::temp_directory_path() / "qelini-outside-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        dir = pattern;
    }
    ~Outside() { fs::remove_all(dir); }
    fs::path dir;
};

// Records of rejected passes, as `yes`-like input makes them without end.
std::string passes_records(std::size_t passes) {
    std::string records;
    for (std::size_t i = 0; i < passes; ++i) {
        records += accepted_records;
    }
    return records;
}

// The key of the record that holds byte `offset` of `records`.
std::string key_at(const std::string& records, std::size_t offset) {
    const std::size_t start = records.rfind('\n', offset - 1) + 1;
    return records.substr(start, records.find(' ', start) - start);
}

const RunOptions::Generated endless_passes{"x", " 1000 100 1.25 1.25 ok 0", 2000, ""};

struct Fault {
    std::string name;
    std::function<void(RunOptions&, Outside&)> arrange;
    std::string typed;
    int status;
    std::optional<std::string> settings;  // qel.ini afterwards; not compared when absent
    std::string errors;                   // standard error, exactly
    std::function<void(const testing::BinaryRun&, Outside&)> check = {};
};

std::string wrote_block_failed(const std::string& key, std::size_t from, const std::string& why) {
    return "qelini: writing qel.ini failed at the " + key + " record (the block of 4096 bytes from byte " +
           std::to_string(from) + "): " + why + "; the dialogue is stopped\n";
}

std::vector<Fault> faults() {
    const std::string cut_word(300, 'a');
    const std::string file_size_records = passes_records(2000);
    return {
        // Console streams.
        {"standard output closed, preset", [](RunOptions& o, Outside&) { o.output = Output::closed; },
         preset_answers, 0, preset_records, ""},
        {"standard output closed, custom", [](RunOptions& o, Outside&) { o.output = Output::closed; },
         custom_answers, 0, custom_records, ""},
        {"standard output on /dev/full, preset", [](RunOptions& o, Outside&) { o.output = Output::device_full; },
         preset_answers, 0, preset_records, ""},
        {"standard output on /dev/full, custom", [](RunOptions& o, Outside&) { o.output = Output::device_full; },
         custom_answers, 0, custom_records, ""},
        {"standard output a pipe nobody reads", [](RunOptions& o, Outside&) { o.output = Output::broken_pipe; },
         custom_answers, 0, custom_records, ""},
        {"standard error closed", [](RunOptions& o, Outside&) { o.errors_closed = true; }, "1 1000", 1,
         "gamemode 1\nlagpeak 1000\n", ""},
        {"every standard stream closed",
         [](RunOptions& o, Outside&) {
             o.input = Input::closed;
             o.output = Output::closed;
             o.errors_closed = true;
         },
         preset_answers, 1, "", ""},
        {"standard input closed", [](RunOptions& o, Outside&) { o.input = Input::closed; }, "", 1, "",
         input_ended + " (cannot read standard input: Bad file descriptor)" + answers_kept},
        {"standard input a directory", [](RunOptions& o, Outside&) { o.input = Input::directory; }, "", 1, "",
         input_ended + " (cannot read standard input: Is a directory)" + answers_kept},
        {"standard input the terminal of a background job",
         [](RunOptions& o, Outside&) { o.input = Input::background_terminal; }, "", 1, "",
         input_ended + " (cannot read standard input: Input/output error)" + answers_kept},
        {"standard input a non-blocking pipe, empty for a while",
         [](RunOptions& o, Outside&) { o.input = Input::nonblocking_pipe; }, custom_answers, 0, custom_records, ""},
        {"a word longer than the answer word", [](RunOptions&, Outside&) {},
         "1 " + cut_word + later_answers.substr(later_answers.find(" 3 ")), 0,
         "gamemode 1\nlagpeak " + std::string(255, 'a') + "\n" + later_records.substr(later_records.find("lagtimeout")),
         "qelini: the answer to lagpeak was 300 bytes long; only its first 255 are written\n"},

        // The settings file shares a descriptor with the console.
        {"standard output is qel.ini", [](RunOptions& o, Outside&) { o.output = Output::settings_file; },
         preset_answers, 255, banner + "Error creating the QEL.INI file!!\n",
         "qelini: cannot create qel.ini: it is also the program's standard output\n"},
        {"standard error is qel.ini", [](RunOptions& o, Outside&) { o.errors_to_settings_file = true; },
         preset_answers, 255, "qelini: cannot create qel.ini: it is also the program's standard error\n", ""},

        // Links, FIFOs, another run.
        {"a link planted by another user",
         [](RunOptions& o, Outside& outside) {
             std::ofstream(outside.dir / "target") << "precious\n";
             o.setup_as_nobody = true;
             o.setup = "ln -s '" + (outside.dir / "target").string() + "' qel.ini";
         },
         preset_answers, 255, std::nullopt,
         "qelini: cannot create qel.ini: it is a symbolic link that belongs to another user (uid 65534); it is "
         "not followed\n",
         [](const testing::BinaryRun&, Outside& outside) { EXPECT_EQ(slurp(outside.dir / "target"), "precious\n"); }},
        {"a dangling link planted by another user",
         [](RunOptions& o, Outside& outside) {
             o.setup_as_nobody = true;
             o.setup = "ln -s '" + (outside.dir / "created").string() + "' qel.ini";
         },
         preset_answers, 255, std::nullopt,
         "qelini: cannot create qel.ini: it is a symbolic link that belongs to another user (uid 65534); it is "
         "not followed\n",
         [](const testing::BinaryRun&, Outside& outside) { EXPECT_FALSE(fs::exists(outside.dir / "created")); }},
        {"the admin's own link",
         [](RunOptions& o, Outside& outside) {
             std::ofstream(outside.dir / "target") << "old\n";
             o.setup = "ln -s '" + (outside.dir / "target").string() + "' qel.ini";
         },
         preset_answers, 0, std::nullopt,
         "qelini: the old settings were kept in qel.ini.old (mv qel.ini.old qel.ini brings them back)\n",
         [](const testing::BinaryRun&, Outside& outside) { EXPECT_EQ(slurp(outside.dir / "target"), preset_records); }},
        {"the admin's own dangling link",
         [](RunOptions& o, Outside& outside) { o.setup = "ln -s '" + (outside.dir / "new").string() + "' qel.ini"; },
         preset_answers, 0, std::nullopt, "",
         [](const testing::BinaryRun&, Outside& outside) { EXPECT_EQ(slurp(outside.dir / "new"), preset_records); }},
        {"a FIFO nobody reads", [](RunOptions& o, Outside&) { o.setup = "mkfifo qel.ini"; }, preset_answers, 255,
         std::nullopt, "qelini: cannot create qel.ini: it is a FIFO that nobody reads\n"},
        {"a FIFO with a reader",
         [](RunOptions& o, Outside& outside) {
             o.prepare = [&outside](const fs::path& run_dir) {
                 mkfifo((run_dir / "qel.ini").c_str(), 0600);
                 // Read and write, so that the reader never sees an end.
                 const int reader = open((run_dir / "qel.ini").c_str(), O_RDWR | O_NONBLOCK);
                 std::ofstream(outside.dir / "reader") << reader;
             };
         },
         preset_answers, 0, std::nullopt, "",
         [](const testing::BinaryRun&, Outside& outside) {
             const int reader = std::stoi(slurp(outside.dir / "reader"));
             char bytes[8192];
             const ssize_t n = read(reader, bytes, sizeof bytes);
             close(reader);
             EXPECT_EQ(std::string(bytes, n > 0 ? static_cast<std::size_t>(n) : 0U), preset_records);
         }},
        {"a lock held by another process",
         [](RunOptions& o, Outside& outside) {
             o.prepare = [&outside](const fs::path& run_dir) {
                 std::ofstream(run_dir / "qel.ini") << "gamemode 0\n";
                 const int other = open((run_dir / "qel.ini").c_str(), O_WRONLY);
                 flock(other, LOCK_EX);
                 std::ofstream(outside.dir / "other") << other;
             };
         },
         preset_answers, 255, "gamemode 0\n", "qelini: cannot create qel.ini: a lock is held on it by another process\n",
         [](const testing::BinaryRun&, Outside& outside) { close(std::stoi(slurp(outside.dir / "other"))); }},

        // Full disks and limits: the first failed block write ends the run.
        {"a file-size limit",
         [](RunOptions& o, Outside&) {
             o.file_size_limit = 8192;
             o.generated_input = &endless_passes;
         },
         "", 255, file_size_records.substr(0, 8192),
         wrote_block_failed(key_at(file_size_records, 12287), 8192, "File too large")},
        {"qel.ini a link to /dev/full",
         [](RunOptions& o, Outside&) {
             o.setup = "ln -s /dev/full qel.ini";
             o.generated_input = &endless_passes;
         },
         "", 255, std::nullopt, wrote_block_failed(key_at(file_size_records, 4095), 0, "No space left on device")},
    };
}

TEST(Faults, EachEndsWithTheRightStatusFileAndMessage) {
    for (const Fault& fault : faults()) {
        SCOPED_TRACE(fault.name);
        Outside outside;
        RunOptions options;
        fault.arrange(options, outside);
        testing::BinaryRun run;
        try {
            run = run_binary(fault.typed, options);
        } catch (const testing::RunSkipped& skipped) {
            std::cout << "[ SKIPPED  ] " << fault.name << ": " << skipped.what() << "\n";
            continue;
        }
        EXPECT_EQ(run.status, fault.status);
        if (fault.settings) {
            EXPECT_EQ(run.settings, *fault.settings);
        }
        EXPECT_EQ(run.errors, fault.errors);
        if (fault.check) {
            fault.check(run, outside);
        }
    }
}

void write_old_settings(const fs::path& dir) { std::ofstream(dir / "qel.ini") << "gamemode 0\nlagpeak 1000\n"; }

TEST(StoppedFromOutside, FewerThanABufferOfRecordsLeavesAnEmptiedFile) {
    InteractiveRun program(write_old_settings);
    program.type("1 1000 3\n");
    ASSERT_TRUE(program.wait_for_prompt("(Example 60) : "));
    const auto run = program.stop_with(SIGTERM);
    EXPECT_EQ(run.status, 128 + SIGTERM);
    EXPECT_EQ(run.settings, "") << "three records are still in the buffer; the old file was emptied";
    EXPECT_EQ(run.files, "qel.ini\nqel.ini.old\n");
}

TEST(StoppedFromOutside, RecordsReachTheFileInWholeBuffers) {
    const std::string rejected_pass = " 1000 100 1.25 1.25 ok 0";
    const int passes = 80;  // 80 four-line blocks of 59 bytes: more than 4096
    std::string typed = "x";
    for (int i = 0; i < passes; ++i) {
        typed += rejected_pass;
    }
    const std::string records = passes_records(passes);
    ASSERT_GT(records.size(), 4096U);

    InteractiveRun program(write_old_settings);
    program.type(typed + "\n");
    ASSERT_TRUE(program.wait_for_prompt("receive lag adjustments (Example 1000) : ", passes + 1));
    const auto run = program.stop_with(SIGTERM);
    EXPECT_EQ(run.status, 128 + SIGTERM);
    EXPECT_EQ(run.settings, records.substr(0, 4096));
    EXPECT_EQ(run.files, "qel.ini\nqel.ini.old\n");
}

}  // namespace
}  // namespace qelini
