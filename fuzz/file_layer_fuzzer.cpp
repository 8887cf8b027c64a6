// Runs the dialogue through the real console input and the real settings
// file, on memory files, with a read error and a failing write put in on a
// fault plan where the fuzz input says, and compares with the independent model: the file's
// bytes, the exit status and every message. A failure is never reported as
// success, and no byte after the failure reaches the file.
//
// Input: a header of seven bytes, then standard input.
//   0-1  the offset of standard input at which reading fails (0xffff: never)
//   2    which errno the failing read gives (EIO, EISDIR, EBADF, ENXIO)
//   3-5  the byte of qel.ini at which writes stop, taken modulo one more than
//        the length of the records (0xffffff: never), so that any byte of
//        any block can be the one
//   6    low bits: how the failure shows (ENOSPC, EIO, EFBIG, a write that
//        takes nothing); high bits: read sizes, write sizes, interrupted calls
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dialogue/console.hpp"
#include "dialogue/driver.hpp"
#include "dialogue/exit_status.hpp"
#include "dialogue_model.hpp"
#include "fault_plan.hpp"
#include "fuzz_report.hpp"
#include "memory_console.hpp"
#include "memory_file.hpp"
#include "settings/settings_file.hpp"
#include "system/byte_streams.hpp"

namespace {

constexpr std::size_t block = 4096;
constexpr std::size_t header = 7;
constexpr std::size_t never = std::string::npos;

const int read_errors[] = {EIO, EISDIR, EBADF, ENXIO};
const int write_errors[] = {ENOSPC, EIO, EFBIG, 0};  // 0: the write returns 0

// What this run puts in, beyond the plan.
struct Faults {
    std::string typed;
    std::size_t fail_read_at = never;
    int read_error = EIO;
    std::size_t fail_write_at = never;  // file offset
    int write_error = ENOSPC;
};

// The plan of the run: reads of standard input fail at their byte and its
// rest, seen without taking it, ends there; writes of qel.ini stop at theirs
// (a short write when a call spans it); both in pieces, and interrupted
// every third call when the header says so.
std::vector<qelini::testing::Fault> plan_of(const Faults& faults, std::size_t read_size, std::size_t write_size,
                                            bool interrupt) {
    using qelini::testing::Call;
    using qelini::testing::Fault;
    std::vector<Fault> plan = {{.call = Call::read, .at_most = read_size},
                               {.call = Call::write, .at_most = write_size}};
    if (faults.fail_read_at != never) {
        plan.push_back({.call = Call::read, .at_byte = faults.fail_read_at, .error = faults.read_error});
        plan.push_back({.call = Call::pread, .at_byte = faults.fail_read_at, .at_most = 0});
    }
    if (faults.fail_write_at != never) {
        plan.push_back(faults.write_error == 0
                           ? Fault{.call = Call::write, .at_byte = faults.fail_write_at, .at_most = 0}
                           : Fault{.call = Call::write, .at_byte = faults.fail_write_at, .error = faults.write_error});
    }
    if (interrupt) {
        for (const Call call : {Call::read, Call::write}) {
            plan.push_back({.call = call, .nth = 3, .times = 0, .every = 3, .error = EINTR});
        }
    }
    return plan;
}

// The key of the record that holds byte `at` of the records.
std::string key_at(const std::vector<qelini::model::Record>& records, std::size_t at, std::size_t& index) {
    std::size_t end = 0;
    for (index = 0; index < records.size(); ++index) {
        end += records[index].key.size() + 1 + records[index].value.size() + 1;
        if (at < end) {
            return records[index].key;
        }
    }
    std::abort();  // beyond the records: the caller's mistake
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qelini;
    if (size < header) {
        return 0;
    }
    Faults faults;
    faults.typed.assign(reinterpret_cast<const char*>(data) + header, size - header);
    const std::size_t read_failure = static_cast<std::size_t>(data[0]) << 8 | data[1];
    if (read_failure != 0xffff && read_failure < faults.typed.size()) {
        faults.fail_read_at = read_failure;
    }
    faults.read_error = read_errors[data[2] % 4];
    faults.write_error = write_errors[data[6] % 4];
    const std::size_t read_size = 1 + (data[6] >> 2 & 0x0f) * 67;
    const bool interrupt = (data[6] & 0x40) != 0;
    const std::size_t write_size = (data[6] & 0x80) != 0 ? 1000 : block;

    // What the model says for the input as far as it can be read.
    const model::Prediction expected = model::predict(
        std::string_view(faults.typed).substr(0, std::min(faults.fail_read_at, faults.typed.size())), false);
    const std::string records = model::file_text(expected.records);
    const std::size_t write_failure =
        static_cast<std::size_t>(data[3]) << 16 | static_cast<std::size_t>(data[4]) << 8 | data[5];
    if (write_failure != 0xffffff) {
        faults.fail_write_at = write_failure % (records.size() + 1);
        if (faults.fail_write_at == records.size()) {
            faults.fail_write_at = never;  // nothing is left to fail
        }
    }

    // Standard input is a regular file: its rest is seen without taking it.
    const testing::MemoryFile typed(faults.typed);
    const testing::MemoryFile file;
    const int input = typed.descriptor();
    testing::MemorySink output;
    testing::MemorySink errors;
    int status = 0;
    {
        const testing::FaultPlan plan(plan_of(faults, read_size, write_size, interrupt));
        DescriptorSource standard_input(input);
        Console console(standard_input, output, errors);
        status = run_program(console, [&file] {
            SettingsDestination destination;
            destination.sink = std::make_unique<SettingsFile>(file.descriptor());
            return destination;
        });
    }
    close(input);
    const std::string written = file.bytes();

    const std::string read_error = faults.fail_read_at != never && expected.input_ran_out
                                       ? "cannot read standard input: " + std::string(std::strerror(faults.read_error))
                                       : "";
    if (faults.fail_write_at == never) {
        fuzzing::expect_same("qel.ini", records, written);
        fuzzing::expect_same("the exit status", std::to_string(expected.status), std::to_string(status));
        fuzzing::expect_same("standard error", model::error_text(expected, read_error), errors.text);
        return 0;
    }

    // The bytes before the failing one reach the file, and not one after; the
    // file is then cut back to the end of the last record among them.
    const std::size_t whole = faults.fail_write_at == 0 ? 0 : records.rfind('\n', faults.fail_write_at - 1) + 1;
    fuzzing::expect_same("qel.ini", records.substr(0, whole), written);
    fuzzing::expect_same("the exit status", std::to_string(exit_settings_failed), std::to_string(status));
    const std::string reason = std::strerror(faults.write_error == 0 ? EIO : faults.write_error);
    const std::size_t block_start = faults.fail_write_at / block * block;
    std::string messages;
    if (block_start + block <= records.size()) {
        // A full block fails while the dialogue runs: it stops at the record
        // that filled the block, whose later notes are never said.
        std::size_t failing = 0;
        const std::string key = key_at(expected.records, block_start + block - 1, failing);
        for (std::size_t i = 0; i < expected.notes.size(); ++i) {
            if (expected.records_before_note[i] <= failing) {
                messages += expected.notes[i];
            }
        }
        messages += "qelini: writing qel.ini failed at the " + key + " record (the block of 4096 bytes from byte " +
                    std::to_string(block_start) + "): " + reason + "; the dialogue is stopped\n";
    } else {
        // The last block fails at the close, after the dialogue ended.
        messages = model::error_text(expected, read_error, false) +
                   "qelini: qel.ini was not written completely: " + reason + "\n";
    }
    fuzzing::expect_same("standard error", messages, errors.text);
    return 0;
}
