// The read, write and close calls under every way they can fail or be put
// off, through the whole dialogue: each row names what the system does and
// states what the admin gets (status, message, bytes in the file).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dialogue/driver.hpp"
#include "dialogue/exit_status.hpp"
#include "fault_plan.hpp"
#include "memory_console.hpp"
#include "memory_dialogue.hpp"
#include "memory_file.hpp"
#include "memory_settings.hpp"
#include "repetition.hpp"
#include "sample_answers.hpp"
#include "settings/settings_file.hpp"
#include "system/byte_streams.hpp"
#include "system/descriptors.hpp"

namespace qelini {
namespace {

using testing::accepted_pass;
using testing::accepted_records;
using testing::Call;
using testing::errno_untouched;
using testing::Fault;
using testing::FaultPlan;
using testing::later_answers;
using testing::later_records;
using testing::MemoryFile;
using testing::rejected_pass;
using testing::repeated;

// The faults of a row that only cut writes short or interrupt them.
std::size_t chunk_of(const std::vector<Fault>& plan) {
    for (const Fault& fault : plan) {
        if (fault.call == Call::write && fault.at_byte == testing::no_byte && fault.error == 0) {
            return fault.at_most;
        }
    }
    return 4096;
}
int interruptions_of(const std::vector<Fault>& plan) {
    for (const Fault& fault : plan) {
        if (fault.call == Call::write && fault.error == EINTR) {
            return fault.times;
        }
    }
    return 0;
}

struct Outcome {
    int status = 0;
    std::string errors;
    std::string file;  // the settings file's bytes
    int writes = 0;
    int writes_after_failure = 0;
    int closes = 0;
    bool every_fault_reached = false;
};

Outcome run_with_plan(const std::string& typed, const std::vector<Fault>& faults) {
    MemoryFile file;
    testing::MemoryConsole console(typed);
    Outcome outcome;
    {
        const FaultPlan plan(faults);
        outcome.status = run_program(console.console, [&file] {
            SettingsDestination destination;
            destination.sink = std::make_unique<SettingsFile>(file.descriptor());
            return destination;
        });
        outcome.writes = plan.made(Call::write);
        outcome.writes_after_failure = plan.made_after_a_failure(Call::write) + plan.made_after_a_failure(Call::close);
        outcome.closes = plan.made(Call::close);
        outcome.every_fault_reached = plan.every_fault_reached();
    }
    console.console.flush();
    outcome.errors = console.errors.text;
    outcome.file = file.bytes();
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
    std::vector<Fault> plan;
    int status;
    std::size_t bytes_in_file;  // the bytes the writes reached
    const char* message;        // on standard error; empty: none
    bool cut_back = true;       // a failed write's file is cut back to its last whole line
};

// The file cut back to the end of its last whole line.
std::string whole_lines(const std::string& bytes) { return bytes.substr(0, bytes.rfind('\n') + 1); }

const char* const stopped = "; the dialogue is stopped\n";

// Writes of the settings file that stop at `byte` with `error` (0: a write
// that takes nothing).
Fault writes_stop_at(std::size_t byte, int error) {
    return error == 0 ? Fault{.call = Call::write, .at_byte = byte, .at_most = 0}
                      : Fault{.call = Call::write, .at_byte = byte, .error = error};
}

TEST(IoSeam, SettingsFileWritesAndClose) {
    ASSERT_EQ(long_records.size(), 9067U);
    const WriteRow rows[] = {
        {.name = "whole blocks", .plan = {}, .status = 0, .bytes_in_file = 9067, .message = ""},
        {.name = "one byte per write",
         .plan = {{.call = Call::write, .at_most = 1}},
         .status = 0,
         .bytes_in_file = 9067,
         .message = ""},
        {.name = "4095 bytes per write",
         .plan = {{.call = Call::write, .at_most = 4095}},
         .status = 0,
         .bytes_in_file = 9067,
         .message = ""},
        {.name = "three writes interrupted, then whole ones",
         .plan = {{.call = Call::write, .nth = 1, .times = 3, .error = EINTR}},
         .status = 0,
         .bytes_in_file = 9067,
         .message = ""},
        {.name = "interrupted, then one byte per write",
         .plan = {{.call = Call::write, .nth = 1, .times = 2, .error = EINTR}, {.call = Call::write, .at_most = 1}},
         .status = 0,
         .bytes_in_file = 9067,
         .message = ""},
        {.name = "disk full at the first byte",
         .plan = {writes_stop_at(0, ENOSPC)},
         .status = exit_settings_failed,
         .bytes_in_file = 0,
         .message = "qelini: writing qel.ini failed at the pingmin record (the block of 4096 bytes from byte 0): No "
                    "space left on device"},
        {.name = "disk full inside the first record: cut back to nothing",
         .plan = {writes_stop_at(5, ENOSPC)},
         .status = exit_settings_failed,
         .bytes_in_file = 5,
         .message = "qelini: writing qel.ini failed at the pingmin record (the block of 4096 bytes from byte 0): No "
                    "space left on device"},
        {.name = "disk full inside the second block",
         .plan = {writes_stop_at(5000, ENOSPC)},
         .status = exit_settings_failed,
         .bytes_in_file = 5000,
         .message = "qelini: writing qel.ini failed at the laghelp_rst record (the block of 4096 bytes from byte "
                    "4096): No space left on device"},
        {.name = "disk full inside the second block, short writes",
         .plan = {{.call = Call::write, .at_most = 1000}, writes_stop_at(4097, ENOSPC)},
         .status = exit_settings_failed,
         .bytes_in_file = 4097,
         .message = "qelini: writing qel.ini failed at the laghelp_rst record (the block of 4096 bytes from byte "
                    "4096): No space left on device"},
        {.name = "file too large at a block boundary",
         .plan = {writes_stop_at(4096, EFBIG)},
         .status = exit_settings_failed,
         .bytes_in_file = 4096,
         .message = "qelini: writing qel.ini failed at the laghelp_rst record (the block of 4096 bytes from byte "
                    "4096): File too large"},
        {.name = "I/O error inside the first block",
         .plan = {writes_stop_at(17, EIO)},
         .status = exit_settings_failed,
         .bytes_in_file = 17,
         .message = "qelini: writing qel.ini failed at the pingmin record (the block of 4096 bytes from byte 0): "
                    "Input/output error"},
        {.name = "a write that takes nothing",
         .plan = {writes_stop_at(100, 0)},
         .status = exit_settings_failed,
         .bytes_in_file = 100,
         .message = "qelini: writing qel.ini failed at the pingmin record (the block of 4096 bytes from byte 0): "
                    "Input/output error"},
        {.name = "a write that fails without saying why",
         .plan = {writes_stop_at(100, errno_untouched)},
         .status = exit_settings_failed,
         .bytes_in_file = 100,
         .message = "qelini: writing qel.ini failed at the pingmin record (the block of 4096 bytes from byte 0): "
                    "Input/output error"},
        {.name = "disk full in the last block, written at the close",
         .plan = {writes_stop_at(9000, ENOSPC)},
         .status = exit_settings_failed,
         .bytes_in_file = 9000,
         .message = "qelini: qel.ini was not written completely: No space left on device\n"},
        {.name = "a write that takes nothing in the last block",
         .plan = {writes_stop_at(8192, 0)},
         .status = exit_settings_failed,
         .bytes_in_file = 8192,
         .message = "qelini: qel.ini was not written completely: Input/output error\n"},
        {.name = "the close fails",
         .plan = {{.call = Call::close, .error = EIO}},
         .status = exit_settings_failed,
         .bytes_in_file = 9067,
         .message = "qelini: qel.ini was not written completely: Input/output error; it may end in a cut line\n"},
        {.name = "the close finds the disk full",
         .plan = {{.call = Call::close, .error = ENOSPC}},
         .status = exit_settings_failed,
         .bytes_in_file = 9067,
         .message = "qelini: qel.ini was not written completely: No space left on device; it may end in a cut line\n"},
        {.name = "the close is refused (a file system's flush may give any error)",
         .plan = {{.call = Call::close, .error = EPERM}},
         .status = exit_settings_failed,
         .bytes_in_file = 9067,
         .message = "qelini: qel.ini was not written completely: Operation not permitted; it may end in a cut line\n"},
        {.name = "the close fails without saying why",
         .plan = {{.call = Call::close, .error = errno_untouched}},
         .status = exit_settings_failed,
         .bytes_in_file = 9067,
         .message = "qelini: qel.ini was not written completely: Input/output error; it may end in a cut line\n"},
        {.name = "the close is interrupted (the descriptor is closed all the same)",
         .plan = {{.call = Call::close, .error = EINTR}},
         .status = 0,
         .bytes_in_file = 9067,
         .message = ""},
        {.name = "a failed block write whose file cannot be cut back",
         .plan = {writes_stop_at(5000, ENOSPC), {.call = Call::truncate, .error = EIO}},
         .status = exit_settings_failed,
         .bytes_in_file = 5000,
         .message = "qelini: writing qel.ini failed at the laghelp_rst record (the block of 4096 bytes from byte "
                    "4096): No space left on device; it may end in a cut line (it could not be cut back to its last "
                    "whole line: Input/output error)",
         .cut_back = false},
        {.name = "a failed last block whose file cannot be cut back",
         .plan = {writes_stop_at(9000, ENOSPC), {.call = Call::truncate, .error = EIO}},
         .status = exit_settings_failed,
         .bytes_in_file = 9000,
         .message = "qelini: qel.ini was not written completely: No space left on device; it may end in a cut line (it "
                    "could not be cut back to its last whole line: Input/output error)\n",
         .cut_back = false},
        {.name = "a failed write is not hidden by a failed close",
         .plan = {writes_stop_at(9000, ENOSPC), {.call = Call::close, .error = EIO}},
         .status = exit_settings_failed,
         .bytes_in_file = 9000,
         .message = "qelini: qel.ini was not written completely: No space left on device\n"},
    };
    for (const WriteRow& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = run_with_plan(long_answers, row.plan);
        EXPECT_EQ(outcome.status, row.status);
        const std::string reached = long_records.substr(0, row.bytes_in_file);
        EXPECT_EQ(outcome.file, row.cut_back ? whole_lines(reached) : reached);
        const std::string message = row.message;
        const bool stops_the_dialogue = message.find("writing qel.ini failed") != std::string::npos;
        EXPECT_EQ(outcome.errors, stops_the_dialogue ? message + stopped : message);
        EXPECT_EQ(outcome.closes, 1) << "the descriptor is closed exactly once";
        EXPECT_TRUE(outcome.every_fault_reached) << "a fault of the row met no call";
        // A write that fails is never retried: the calls are the bytes over
        // the chunk size, the interrupted ones and at most one failure.
        EXPECT_LE(outcome.writes,
                  static_cast<int>(row.bytes_in_file / chunk_of(row.plan)) + 3 + interruptions_of(row.plan) + 1);
        EXPECT_EQ(outcome.writes_after_failure, 0) << "not even at the close";
    }
}

// Records of every size around the block's: the file gets each byte once,
// the last block however short.
TEST(IoSeam, EveryByteReachesTheFileWhateverItsSize) {
    for (const std::size_t size : {std::size_t{3}, std::size_t{4095}, std::size_t{4096}, std::size_t{4097},
                                   std::size_t{8192}, std::size_t{8193}}) {
        const MemoryFile written;
        const std::string value(size - 3, '7');  // "k " and the line end
        {
            SettingsFile file(written.descriptor());
            file.write_setting("k", value);
            std::string reason;
            ASSERT_TRUE(file.close(reason)) << size << ": " << reason;
        }
        EXPECT_EQ(written.bytes(), "k " + value + "\n") << size << " bytes";
    }
}

// The settings file after its output has ended: a failed block ends it, and
// so does the close; nothing more is written, and the descriptor is closed
// exactly once, also when the file is dropped unclosed.
TEST(IoSeam, NothingIsWrittenAfterTheOutputHasEnded) {
    std::string reason;
    {
        SCOPED_TRACE("after a failed block");
        const MemoryFile written;
        const FaultPlan plan({writes_stop_at(0, ENOSPC)});
        SettingsFile file(written.descriptor());
        EXPECT_THROW(file.write_setting("k", std::string(4093, '7')), SettingsWriteFailed);
        EXPECT_THROW(file.write_setting("pingmax", "1000"), SettingsWriteFailed);
        EXPECT_FALSE(file.close(reason));
        EXPECT_EQ(reason, "qel.ini was not written completely: No space left on device");
        EXPECT_EQ(plan.made_after_a_failure(Call::write), 0);
        EXPECT_EQ(plan.made(Call::close), 1);
    }
    {
        SCOPED_TRACE("after the close");
        const MemoryFile written;
        const FaultPlan plan;
        SettingsFile file(written.descriptor());
        file.write_setting("pingmax", "1000");
        ASSERT_TRUE(file.close(reason)) << reason;
        EXPECT_THROW(file.write_setting("pingmin", "100"), SettingsWriteFailed);
        EXPECT_FALSE(file.close(reason));
        EXPECT_EQ(reason, "qel.ini was not written completely: qel.ini was already closed");
        EXPECT_EQ(written.bytes(), "pingmax 1000\n");
        EXPECT_EQ(plan.made(Call::write), 1);
        EXPECT_EQ(plan.made(Call::close), 1);
    }
    {
        SCOPED_TRACE("dropped unclosed");
        const MemoryFile written;
        const FaultPlan plan;
        { SettingsFile file(written.descriptor()); }
        EXPECT_EQ(plan.made(Call::close), 1);
    }
}

// Descriptor 0 is a descriptor like any other (a caller's standard input
// may have been closed): the file on it is written, and closed exactly once,
// also when it is dropped unclosed.
TEST(IoSeam, ASettingsFileOnDescriptorZeroIsWrittenAndClosed) {
    const int saved_input = dup(0);
    ASSERT_GE(saved_input, 0);
    std::string reason;
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "dropped unclosed");
        const MemoryFile written;
        const int descriptor = written.descriptor();
        ASSERT_EQ(dup2(descriptor, 0), 0);
        ::close(descriptor);
        const FaultPlan plan;
        {
            SettingsFile file(0);
            if (closed) {
                file.write_setting("pingmax", "1000");
                EXPECT_TRUE(file.close(reason)) << reason;
            }
        }
        EXPECT_EQ(written.bytes(), closed ? "pingmax 1000\n" : "");
        EXPECT_EQ(plan.made(Call::close), 1);
    }
    dup2(saved_input, 0);
    ::close(saved_input);
}

// Every size a short write can have, on records that fill more than two
// blocks: whatever the system takes per call, the file gets every byte once.
TEST(IoSeam, ShortWritesOfEverySizeLoseNothing) {
    for (std::size_t chunk = 1; chunk <= SettingsFile::block_size; ++chunk) {
        const MemoryFile written;
        {
            const FaultPlan plan({{.call = Call::write, .at_most = chunk}});
            SettingsFile file(written.descriptor());
            for (int i = 0; i < 151; ++i) {
                file.write_setting("pingmax", "1000");
                file.write_setting("pingmin", "100");
                file.write_setting("laghelp_str", "0.25");
                file.write_setting("laghelp_rst", "0.25");
            }
            std::string reason;
            ASSERT_TRUE(file.close(reason)) << "chunk " << chunk << ": " << reason;
        }
        ASSERT_EQ(written.bytes(), repeated(accepted_records, 151)) << "chunk " << chunk;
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
        std::vector<Fault> plan;
        std::size_t bytes_shown;
    } rows[] = {
        {"whole writes", {}, expected_output.size()},
        {"one byte per write", {{.call = Call::write, .at_most = 1}}, expected_output.size()},
        {"interrupted, then 7 bytes per write",
         {{.call = Call::write, .nth = 1, .times = 5, .error = EINTR}, {.call = Call::write, .at_most = 7}},
         expected_output.size()},
        {"a full output after 100 bytes", {writes_stop_at(100, ENOSPC)}, 100},
        {"an output that takes nothing from the start", {writes_stop_at(0, 0)}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const MemoryFile shown;
        testing::MemorySource input(answers);
        const int descriptor = shown.descriptor();
        testing::RunResult run;
        {
            const FaultPlan plan(row.plan);
            DescriptorSink output(descriptor);
            run = testing::run_on(input, output);
        }
        ::close(descriptor);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.records, "gamemode 1\n" + later_records);
        EXPECT_EQ(shown.bytes(), expected_output.substr(0, row.bytes_shown));
        EXPECT_EQ(run.errors, "");
    }
}

// Standard input: a file holding the answers, read through the plan, which
// cuts the reads short, interrupts them, finds them not ready (the wait for
// input returns at once on a file) or fails them.
struct ReadRow {
    const char* name;
    std::vector<Fault> plan;
    int status;
    const char* records;
    const char* message;
};

TEST(IoSeam, StandardInputReads) {
    const std::string answers = "1" + later_answers;
    const std::string records = "gamemode 1\n" + later_records;
    const std::string cut = "input ended before the dialogue was complete (cannot read standard input: ";
    const auto read = [](int nth, int error, std::size_t at_most = testing::no_byte) {
        return Fault{.call = Call::read, .nth = nth, .error = error, .at_most = at_most};
    };
    const ReadRow rows[] = {
        {.name = "all at once", .plan = {}, .status = 0, .records = records.c_str(), .message = ""},
        {.name = "interrupted, then the answers",
         .plan = {read(1, EINTR), read(2, EINTR)},
         .status = 0,
         .records = records.c_str(),
         .message = ""},
        {.name = "not ready, then the answers",
         .plan = {read(1, EAGAIN)},
         .status = 0,
         .records = records.c_str(),
         .message = ""},
        {.name = "interrupted, not ready, then the answers",
         .plan = {read(1, EINTR), read(2, EAGAIN), read(3, EINTR)},
         .status = 0,
         .records = records.c_str(),
         .message = ""},
        {.name = "a word split across reads, with waits between",
         .plan = {read(1, 0, 4), read(2, EAGAIN), read(3, 0, 4), read(4, EINTR)},
         .status = 0,
         .records = records.c_str(),
         .message = ""},
        {.name = "an I/O error after the first answers",
         .plan = {read(1, 0, 7), read(2, EIO)},
         .status = 1,
         .records = "gamemode 1\nlagpeak 1000\n",
         .message = "Input/output error)"},
        {.name = "a read that fails without saying why",
         .plan = {read(1, 0, 1), read(2, errno_untouched)},
         .status = 1,
         .records = "gamemode 1\n",
         .message = "Input/output error)"},
        {.name = "a directory as standard input",
         .plan = {read(1, EISDIR)},
         .status = 1,
         .records = "",
         .message = "Is a directory)"},
        {.name = "a closed standard input",
         .plan = {read(1, EBADF)},
         .status = 1,
         .records = "",
         .message = "Bad file descriptor)"},
        {.name = "a device without a driver",
         .plan = {read(1, 0, 1), read(2, ENXIO)},
         .status = 1,
         .records = "gamemode 1\n",
         .message = "No such device or address)"},
    };
    for (const ReadRow& row : rows) {
        SCOPED_TRACE(row.name);
        const MemoryFile typed(answers);
        const int descriptor = typed.descriptor();
        testing::RunResult run;
        int reads_after_failure = 0;
        {
            const FaultPlan plan(row.plan);
            DescriptorSource input(descriptor);
            testing::MemorySink output;
            run = testing::run_on(input, output);
            reads_after_failure = plan.made_after_a_failure(Call::read);
            EXPECT_TRUE(plan.every_fault_reached()) << "a fault of the row met no call";
        }
        ::close(descriptor);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.records, row.records);
        const std::string message = row.message;
        EXPECT_EQ(run.errors, message.empty()
                                  ? ""
                                  : "qelini: " + cut + message + "; qel.ini holds only the answers given so far\n");
        EXPECT_EQ(reads_after_failure, 0) << "a failed read is not tried again";
    }
}

// A failed standard input is ended like its end, for good: a later read
// gets nothing and asks the system for nothing, and its rest is not looked
// at either, whatever the descriptor would still give.
TEST(IoSeam, AFailedStandardInputStaysEnded) {
    const MemoryFile typed("1 1000 3");
    const int descriptor = typed.descriptor();
    {
        const FaultPlan plan(
            {{.call = Call::read, .nth = 1, .at_most = 4}, {.call = Call::read, .nth = 2, .error = EIO}});
        DescriptorSource input(descriptor);
        char bytes[16];
        std::string failure;
        ASSERT_EQ(input.read(bytes, sizeof bytes, failure), 4U);
        std::string rest;
        EXPECT_EQ(input.peek_rest(rest, 16), 4) << "before the failure the rest is looked at";
        const int looks = plan.made(Call::pread);
        EXPECT_GE(looks, 1);
        EXPECT_EQ(input.read(bytes, sizeof bytes, failure), 0U);
        EXPECT_EQ(failure, "cannot read standard input: Input/output error");
        for (int again = 0; again < 2; ++again) {
            std::string later;
            EXPECT_EQ(input.read(bytes, sizeof bytes, later), 0U);
            EXPECT_EQ(plan.made(Call::read), 2) << "the input was read after its failure";
            EXPECT_EQ(input.peek_rest(rest, 16), -1) << "the rest of a failed input is unknown";
            EXPECT_EQ(plan.made(Call::pread), looks);
        }
    }
    ::close(descriptor);
    std::string rest;
    EXPECT_EQ(ClosedSource().peek_rest(rest, 16), -1) << "a standard input closed at the start has no rest to see";
    EXPECT_EQ(rest, "");
}

// Writes to a non-blocking pipe a while after the read has begun to wait.
int written_later = -1;
std::thread writer;
void write_later() {
    writer = std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(::write(written_later, "1 1000", 6), 6);
    });
}

// One read as its header states it: the bytes, or -1 and the errno, however
// the read is put off; a descriptor that is not ready is waited for in one
// wait, not polled over and over. A device that fails a read with EIO is
// hung up only when it polls as hung up, not when it has an error.
TEST(IoSeam, OneReadGivesTheBytesOrMinusOneAndWhy) {
    enum class Source {
        file,
        empty_pipe,       // non-blocking, written to later or never
        unread_pipe_end,  // the writing end of a pipe nobody reads: it polls as an error
    };
    const Fault a_device{.call = Call::status, .kind = S_IFCHR};
    const struct {
        const char* name;
        Source source;
        std::vector<Fault> plan;
        long got;
        int error;
        int waits;  // the polls made
    } rows[] = {
        {"a file read", Source::file, {}, 8, 0, 0},
        {"a file whose read fails", Source::file, {{.call = Call::read, .nth = 1, .error = EIO}}, -1, EIO, 0},
        {"a pipe written to later",
         Source::empty_pipe,
         {{.call = Call::poll, .nth = 1, .before = write_later}},
         6,
         0,
         1},
        {"a pipe whose wait fails",
         Source::empty_pipe,
         {{.call = Call::poll, .nth = 1, .error = ENOMEM}},
         -1,
         ENOMEM,
         1},
        {"a device with an error that fails with EIO",
         Source::unread_pipe_end,
         {{.call = Call::read, .nth = 1, .error = EIO}, a_device},
         -1,
         EIO,
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const MemoryFile typed("1 1000 3");
        int ends[2] = {-1, -1};
        if (row.source != Source::file) {
            ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
        }
        if (row.source == Source::unread_pipe_end) {
            ::close(ends[0]);
            ends[0] = ends[1];
            ends[1] = -1;
        }
        const int descriptor = row.source == Source::file ? typed.descriptor() : ends[0];
        written_later = ends[1];
        char bytes[16];
        int error = 0;
        long got = 0;
        int waits = 0;
        {
            const FaultPlan plan(row.plan);
            got = os::read_some(descriptor, bytes, sizeof bytes, error);
            waits = plan.made(Call::poll);
            EXPECT_TRUE(plan.every_fault_reached()) << "a fault of the row met no call";
        }
        if (writer.joinable()) {
            writer.join();
        }
        EXPECT_EQ(got, row.got);
        if (got < 0) {
            EXPECT_EQ(error, row.error);
        }
        EXPECT_EQ(waits, row.waits);
        if (ends[1] >= 0) {
            ::close(ends[1]);
        }
        ::close(descriptor);
    }
}

}  // namespace
}  // namespace qelini
