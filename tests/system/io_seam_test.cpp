// The read, write and close calls under every way they can fail or be put
// off, through the whole dialogue: each row names what the system does and
// states what the admin gets (status, message, bytes in the file).
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialogue/driver.hpp"
#include "dialogue/exit_status.hpp"
#include "memory_console.hpp"
#include "memory_dialogue.hpp"
#include "memory_settings.hpp"
#include "repetition.hpp"
#include "sample_answers.hpp"
#include "settings/settings_file.hpp"
#include "system/byte_streams.hpp"

namespace qelini {
namespace {

using testing::accepted_pass;
using testing::accepted_records;
using testing::later_answers;
using testing::later_records;
using testing::rejected_pass;
using testing::repeated;

constexpr std::size_t never = static_cast<std::size_t>(-1);

// What the settings file's write and close calls do in one row.
struct WritePlan {
    std::size_t chunk = 0;        // at most this many bytes per call; 0: all
    int interrupted_first = 0;    // calls that fail with EINTR before any other
    std::size_t fail_at = never;  // the byte of the file where writes stop
    int error = 0;                // ...failing with this errno; 0: returning 0
    int close_error = 0;          // close fails with this errno
    bool fails_silently = false;  // at fail_at: -1 with errno untouched
    bool close_fails_silently = false;
};

WritePlan plan;
std::string file_bytes;
int write_calls = 0;
bool failure_returned = false;
int calls_after_failure = 0;
int close_calls = 0;

long planned_write(int, const char* bytes, std::size_t size) {
    ++write_calls;
    if (failure_returned) {
        ++calls_after_failure;
    }
    if (write_calls <= plan.interrupted_first) {
        errno = EINTR;
        return -1;
    }
    if (file_bytes.size() == plan.fail_at) {
        failure_returned = true;
        if (plan.fails_silently) {
            return -1;
        }
        if (plan.error == 0) {
            return 0;
        }
        errno = plan.error;
        return -1;
    }
    std::size_t taken = plan.chunk == 0 ? size : std::min(size, plan.chunk);
    if (plan.fail_at != never) {
        taken = std::min(taken, plan.fail_at - file_bytes.size());
    }
    file_bytes.append(bytes, taken);
    return static_cast<long>(taken);
}

int planned_close(int) {
    ++close_calls;
    if (plan.close_fails_silently) {
        return -1;
    }
    if (plan.close_error != 0) {
        errno = plan.close_error;
        return -1;
    }
    return 0;
}

struct Outcome {
    int status = 0;
    std::string errors;
};

// Starts a row: its plan, and nothing written or closed yet.
void begin_row(const WritePlan& row) {
    plan = row;
    file_bytes.clear();
    write_calls = 0;
    close_calls = 0;
    failure_returned = false;
    calls_after_failure = 0;
}

Outcome run_with_plan(const std::string& typed, const WritePlan& row) {
    begin_row(row);
    testing::MemoryConsole console(typed);
    Outcome outcome;
    outcome.status = run_program(console.console, [] {
        SettingsDestination destination;
        destination.sink = std::make_unique<SettingsFile>(7, planned_write, planned_close);
        return destination;
    });
    console.console.flush();
    outcome.errors = console.errors.text;
    return outcome;
}

// 20 rejected passes, 59 more whose minimum delta ping is a word of 74
// bytes (a run takes fewer than a hundred rejected passes), then an accepted
// one: 9067 bytes of records, so the file is written in two full blocks and
// a last one of 875 bytes. The first block fills on the pingmin record of
// pass 43, the second on the laghelp_rst record of pass 74.
const std::string long_pingmin(74, '1');
const std::string long_answers = std::string("x")
                                     .append(repeated(rejected_pass, 20))
                                     .append(repeated(" 1000 " + long_pingmin + " 1.25 1.25 ok 0", 59)) +
                                 accepted_pass + later_answers;
const std::string long_records =
    repeated(accepted_records, 20) +
    repeated("pingmax 1000\npingmin " + long_pingmin + "\nlaghelp_str 0.25\nlaghelp_rst 0.25\n", 59) +
    accepted_records + later_records;

struct WriteRow {
    const char* name;
    WritePlan plan;
    int status;
    std::size_t bytes_in_file;
    const char* message;  // on standard error; empty: none
};

const char* const stopped = "; the dialogue is stopped\n";

TEST(IoSeam, SettingsFileWritesAndClose) {
    ASSERT_EQ(long_records.size(), 9067U);
    const WriteRow rows[] = {
        {"whole blocks", {}, 0, 9067, ""},
        {"one byte per write", {1}, 0, 9067, ""},
        {"4095 bytes per write", {4095}, 0, 9067, ""},
        {"three writes interrupted, then whole ones", {0, 3}, 0, 9067, ""},
        {"interrupted, then one byte per write", {1, 2}, 0, 9067, ""},
        {"disk full at the first byte",
         {0, 0, 0, ENOSPC},
         exit_settings_failed,
         0,
         "qelini: writing qel.ini failed at the pingmin record (the block of 4096 bytes from byte 0): No space left "
         "on device"},
        {"disk full inside the second block",
         {0, 0, 5000, ENOSPC},
         exit_settings_failed,
         5000,
         "qelini: writing qel.ini failed at the laghelp_rst record (the block of 4096 bytes from byte 4096): No space "
         "left on device"},
        {"disk full inside the second block, short writes",
         {1000, 0, 4097, ENOSPC},
         exit_settings_failed,
         4097,
         "qelini: writing qel.ini failed at the laghelp_rst record (the block of 4096 bytes from byte 4096): No space "
         "left on device"},
        {"file too large at a block boundary",
         {0, 0, 4096, EFBIG},
         exit_settings_failed,
         4096,
         "qelini: writing qel.ini failed at the laghelp_rst record (the block of 4096 bytes from byte 4096): File too "
         "large"},
        {"I/O error inside the first block",
         {0, 0, 17, EIO},
         exit_settings_failed,
         17,
         "qelini: writing qel.ini failed at the pingmin record (the block of 4096 bytes from byte 0): Input/output "
         "error"},
        {"a write that takes nothing",
         {0, 0, 100, 0},
         exit_settings_failed,
         100,
         "qelini: writing qel.ini failed at the pingmin record (the block of 4096 bytes from byte 0): Input/output "
         "error"},
        {"a write that fails without saying why",
         {0, 0, 100, 0, 0, true},
         exit_settings_failed,
         100,
         "qelini: writing qel.ini failed at the pingmin record (the block of 4096 bytes from byte 0): Input/output "
         "error"},
        {"disk full in the last block, written at the close",
         {0, 0, 9000, ENOSPC},
         exit_settings_failed,
         9000,
         "qelini: qel.ini was not written completely: No space left on device\n"},
        {"a write that takes nothing in the last block",
         {0, 0, 8192, 0},
         exit_settings_failed,
         8192,
         "qelini: qel.ini was not written completely: Input/output error\n"},
        {"the close fails",
         {0, 0, never, 0, EIO},
         exit_settings_failed,
         9067,
         "qelini: qel.ini was not written completely: Input/output error\n"},
        {"the close finds the disk full",
         {0, 0, never, 0, ENOSPC},
         exit_settings_failed,
         9067,
         "qelini: qel.ini was not written completely: No space left on device\n"},
        {"the close fails without saying why",
         {0, 0, never, 0, 0, false, true},
         exit_settings_failed,
         9067,
         "qelini: qel.ini was not written completely: Input/output error\n"},
        {"the close is interrupted (the descriptor is closed all the same)", {0, 0, never, 0, EINTR}, 0, 9067, ""},
        {"a failed write is not hidden by a failed close",
         {0, 0, 9000, ENOSPC, EIO},
         exit_settings_failed,
         9000,
         "qelini: qel.ini was not written completely: No space left on device\n"},
    };
    for (const WriteRow& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run_with_plan(long_answers, row.plan);
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(file_bytes, long_records.substr(0, row.bytes_in_file));
        const std::string message = row.message;
        const bool stops_the_dialogue = message.find("writing qel.ini failed") != std::string::npos;
        EXPECT_EQ(outcome.errors, stops_the_dialogue ? message + stopped : message);
        EXPECT_EQ(close_calls, 1) << "the descriptor is closed exactly once";
        // A write that fails is never retried: the calls are the bytes over
        // the chunk size, the interrupted ones and at most one failure.
        const std::size_t chunk = row.plan.chunk == 0 ? 4096 : row.plan.chunk;
        EXPECT_LE(write_calls, static_cast<int>(row.bytes_in_file / chunk) + 3 + row.plan.interrupted_first + 1);
        EXPECT_EQ(calls_after_failure, 0) << "not even at the close";
    }
}

// Records of every size around the block's: the file gets each byte once,
// the last block however short.
TEST(IoSeam, EveryByteReachesTheFileWhateverItsSize) {
    for (const std::size_t size : {std::size_t{3}, std::size_t{4095}, std::size_t{4096}, std::size_t{4097},
                                   std::size_t{8192}, std::size_t{8193}}) {
        plan = {};
        file_bytes.clear();
        const std::string value(size - 3, '7');  // "k " and the line end
        {
            SettingsFile file(7, planned_write, planned_close);
            file.write_setting("k", value);
            std::string reason;
            ASSERT_TRUE(file.close(reason)) << size << ": " << reason;
        }
        EXPECT_EQ(file_bytes, "k " + value + "\n") << size << " bytes";
    }
}

// The settings file after its output has ended: a failed block ends it, and
// so does the close; nothing more is written, and the descriptor is closed
// exactly once, also when the file is dropped unclosed.
TEST(IoSeam, NothingIsWrittenAfterTheOutputHasEnded) {
    const auto reset = begin_row;
    std::string reason;
    {
        SCOPED_TRACE("after a failed block");
        reset({0, 0, 0, ENOSPC});
        SettingsFile file(7, planned_write, planned_close);
        EXPECT_THROW(file.write_setting("k", std::string(4093, '7')), SettingsWriteFailed);
        EXPECT_THROW(file.write_setting("pingmax", "1000"), SettingsWriteFailed);
        EXPECT_FALSE(file.close(reason));
        EXPECT_EQ(reason, "No space left on device");
        EXPECT_EQ(calls_after_failure, 0);
        EXPECT_EQ(close_calls, 1);
    }
    {
        SCOPED_TRACE("after the close");
        reset({});
        SettingsFile file(7, planned_write, planned_close);
        file.write_setting("pingmax", "1000");
        ASSERT_TRUE(file.close(reason)) << reason;
        EXPECT_THROW(file.write_setting("pingmin", "100"), SettingsWriteFailed);
        EXPECT_FALSE(file.close(reason));
        EXPECT_EQ(reason, "qel.ini was already closed");
        EXPECT_EQ(file_bytes, "pingmax 1000\n");
        EXPECT_EQ(write_calls, 1);
        EXPECT_EQ(close_calls, 1);
    }
    {
        SCOPED_TRACE("dropped unclosed");
        reset({});
        { SettingsFile file(7, planned_write, planned_close); }
        EXPECT_EQ(close_calls, 1);
    }
}

// Descriptor 0 is a descriptor like any other (a caller's standard input
// may have been closed): the file on it is written, and closed exactly once,
// also when it is dropped unclosed.
TEST(IoSeam, ASettingsFileOnDescriptorZeroIsWrittenAndClosed) {
    std::string reason;
    begin_row({});
    {
        SettingsFile file(0, planned_write, planned_close);
        file.write_setting("pingmax", "1000");
        EXPECT_TRUE(file.close(reason)) << reason;
    }
    EXPECT_EQ(file_bytes, "pingmax 1000\n");
    EXPECT_EQ(close_calls, 1);
    begin_row({});
    { SettingsFile file(0, planned_write, planned_close); }
    EXPECT_EQ(close_calls, 1);
}

// Every size a short write can have, on records that fill more than two
// blocks: whatever the system takes per call, the file gets every byte once.
TEST(IoSeam, ShortWritesOfEverySizeLoseNothing) {
    for (std::size_t chunk = 1; chunk <= SettingsFile::block_size; ++chunk) {
        plan = {chunk};
        file_bytes.clear();
        {
            SettingsFile file(7, planned_write, planned_close);
            for (int i = 0; i < 151; ++i) {
                file.write_setting("pingmax", "1000");
                file.write_setting("pingmin", "100");
                file.write_setting("laghelp_str", "0.25");
                file.write_setting("laghelp_rst", "0.25");
            }
            std::string reason;
            ASSERT_TRUE(file.close(reason)) << "chunk " << chunk << ": " << reason;
        }
        ASSERT_EQ(file_bytes, repeated(accepted_records, 151)) << "chunk " << chunk;
    }
}

// Standard output through the same write call: short and interrupted writes
// lose no text; a full or failing output loses text but never an answer.
TEST(IoSeam, ConsoleOutputWrites) {
    const std::string answers = "1" + later_answers;
    std::string expected_output;
    {
        const auto in_memory = testing::run_in_memory(answers);
        expected_output = in_memory.output;
    }
    struct Row {
        const char* name;
        WritePlan plan;
        std::size_t bytes_shown;
    } rows[] = {
        {"whole writes", {}, expected_output.size()},
        {"one byte per write", {1}, expected_output.size()},
        {"interrupted, then 7 bytes per write", {7, 5}, expected_output.size()},
        {"a full output after 100 bytes", {0, 0, 100, ENOSPC}, 100},
        {"an output that takes nothing from the start", {0, 0, 0, 0}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plan = row.plan;
        file_bytes.clear();
        write_calls = 0;
        testing::MemorySource input(answers);
        DescriptorSink output(1, planned_write);
        const auto run = testing::run_on(input, output);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.records, "gamemode 1\n" + later_records);
        EXPECT_EQ(file_bytes, expected_output.substr(0, row.bytes_shown));
        EXPECT_EQ(run.errors, "");
    }
}

// Standard input: the reads are scripted, the descriptor is a real pipe with
// a byte in it, so that a wait for input (after EAGAIN) returns at once.
struct ReadStep {
    int error;  // 0: deliver `text`; -1: fail without setting errno
    const char* text;
};

std::vector<ReadStep> read_steps;
std::size_t read_at = 0;

long planned_read(int, char* bytes, std::size_t size) {
    if (read_at == read_steps.size()) {
        return 0;
    }
    const ReadStep step = read_steps[read_at++];
    if (step.error == -1) {
        return -1;
    }
    if (step.error != 0) {
        errno = step.error;
        return -1;
    }
    const std::size_t n = std::min(size, std::strlen(step.text));
    std::memcpy(bytes, step.text, n);
    return static_cast<long>(n);
}

struct ReadRow {
    const char* name;
    std::vector<ReadStep> steps;
    int status;
    const char* records;
    const char* message;
};

TEST(IoSeam, StandardInputReads) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(write(ready[1], "x", 1), 1);
    const std::string answers = "1" + later_answers;
    const std::string records = "gamemode 1\n" + later_records;
    const std::string cut = "input ended before the dialogue was complete (cannot read standard input: ";
    const ReadRow rows[] = {
        {"all at once", {{0, answers.c_str()}}, 0, records.c_str(), ""},
        {"interrupted, then the answers", {{EINTR, ""}, {EINTR, ""}, {0, answers.c_str()}}, 0, records.c_str(), ""},
        {"not ready, then the answers", {{EAGAIN, ""}, {0, answers.c_str()}}, 0, records.c_str(), ""},
        {"interrupted, not ready, then the answers",
         {{EINTR, ""}, {EAGAIN, ""}, {EINTR, ""}, {0, answers.c_str()}},
         0,
         records.c_str(),
         ""},
        {"a word split across reads, with waits between",
         {{0, "1 10"}, {EAGAIN, ""}, {0, "00 3"}, {EINTR, ""}, {0, answers.c_str() + 8}},
         0,
         records.c_str(),
         ""},
        {"an I/O error after the first answers",
         {{0, "1 1000 "}, {EIO, ""}},
         1,
         "gamemode 1\nlagpeak 1000\n",
         "Input/output error)"},
        {"a read that fails without saying why", {{0, "1"}, {-1, ""}}, 1, "gamemode 1\n", "Input/output error)"},
        {"a directory as standard input", {{EISDIR, ""}}, 1, "", "Is a directory)"},
        {"a closed standard input", {{EBADF, ""}}, 1, "", "Bad file descriptor)"},
        {"a device without a driver", {{0, "1"}, {ENXIO, ""}}, 1, "gamemode 1\n", "No such device or address)"},
    };
    for (const ReadRow& row : rows) {
        SCOPED_TRACE(row.name);
        read_steps = row.steps;
        read_at = 0;
        DescriptorSource input(ready[0], planned_read);
        testing::MemorySink output;
        const auto run = testing::run_on(input, output);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.records, row.records);
        const std::string message = row.message;
        EXPECT_EQ(run.errors, message.empty()
                                  ? ""
                                  : "qelini: " + cut + message + "; qel.ini holds only the answers given so far\n");
        EXPECT_EQ(read_at, row.steps.size()) << "a failed read is not tried again";
    }
    close(ready[0]);
    close(ready[1]);
}

// A failed standard input is ended like its end, for good: a later read
// gets nothing and asks the system for nothing, and its rest is not looked
// at either, whatever the descriptor would still give.
int rest_looks = 0;

long counted_rest(int, char*, std::size_t) {
    ++rest_looks;
    return 0;
}

TEST(IoSeam, AFailedStandardInputStaysEnded) {
    read_steps = {{0, "1 10"}, {EIO, ""}, {0, "00 3"}};
    read_at = 0;
    rest_looks = 0;
    DescriptorSource input(0, planned_read, counted_rest);
    char bytes[16];
    std::string failure;
    ASSERT_EQ(input.read(bytes, sizeof bytes, failure), 4U);
    EXPECT_EQ(input.peek_rest(bytes, sizeof bytes), 0) << "before the failure the rest is looked at";
    EXPECT_EQ(rest_looks, 1);
    EXPECT_EQ(input.read(bytes, sizeof bytes, failure), 0U);
    EXPECT_EQ(failure, "cannot read standard input: Input/output error");
    for (int again = 0; again < 2; ++again) {
        std::string later;
        EXPECT_EQ(input.read(bytes, sizeof bytes, later), 0U);
        EXPECT_EQ(read_at, 2U) << "the input was read after its failure";
        EXPECT_LT(input.peek_rest(bytes, sizeof bytes), 0) << "the rest of a failed input is unknown";
        EXPECT_EQ(rest_looks, 1);
    }
}

}  // namespace
}  // namespace qelini
