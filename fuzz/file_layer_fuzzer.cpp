// Runs the dialogue through the real console input and the real settings
// file, on a temporary file, with a read error and a failing block write put
// in where the fuzz input says, and compares with the independent model: the
// file's bytes, the exit status and the messages. A failure is never
// reported as success.
//
// Input: two bytes for the offset of standard input at which reading fails
// (0xffff: never), one byte for the 4096-byte block of qel.ini whose write
// fails (0xff: never), one byte that shapes the reads and writes (their
// sizes, interrupted calls), then standard input.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

#include "dialogue/console.hpp"
#include "dialogue/driver.hpp"
#include "memory_console.hpp"
#include "system/byte_streams.hpp"
#include "dialogue_model.hpp"
#include "fuzz_report.hpp"
#include "settings/settings_file.hpp"

namespace {

constexpr std::size_t block = 4096;

// What the fake descriptors do in this run.
struct Faults {
    std::string typed;
    std::size_t read_at = 0;
    std::size_t fail_read_at = std::string::npos;
    std::size_t read_size = 1;
    bool interrupt = false;
    unsigned calls = 0;
    std::size_t written = 0;
    std::size_t fail_write_at = std::string::npos;  // file offset
    std::size_t write_size = block;
} faults;

long fuzz_read(int, char* bytes, std::size_t size) {
    if (faults.interrupt && ++faults.calls % 3 == 0) {
        errno = EINTR;
        return -1;
    }
    if (faults.read_at == faults.fail_read_at) {
        errno = EIO;
        return -1;
    }
    std::size_t n = std::min({size, faults.read_size, faults.typed.size() - faults.read_at});
    if (faults.fail_read_at != std::string::npos) {
        n = std::min(n, faults.fail_read_at - faults.read_at);
    }
    faults.typed.copy(bytes, n, faults.read_at);
    faults.read_at += n;
    return static_cast<long>(n);
}

long fuzz_write(int descriptor, const char* bytes, std::size_t size) {
    if (faults.interrupt && ++faults.calls % 3 == 0) {
        errno = EINTR;
        return -1;
    }
    if (faults.written >= faults.fail_write_at) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t n = write(descriptor, bytes, std::min(size, faults.write_size));
    if (n > 0) {
        faults.written += static_cast<std::size_t>(n);
    }
    return static_cast<long>(n);
}

std::string read_back(int descriptor) {
    std::string text;
    char bytes[block];
    for (off_t at = 0;;) {
        const ssize_t n = pread(descriptor, bytes, sizeof bytes, at);
        if (n <= 0) {
            return text;
        }
        text.append(bytes, static_cast<std::size_t>(n));
        at += n;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qelini;
    if (size < 4) {
        return 0;
    }
    faults = Faults{};
    faults.typed.assign(reinterpret_cast<const char*>(data) + 4, size - 4);
    const std::size_t read_failure = static_cast<std::size_t>(data[0]) << 8 | data[1];
    if (read_failure != 0xffff && read_failure < faults.typed.size()) {
        faults.fail_read_at = read_failure;
    }
    if (data[2] != 0xff) {
        faults.fail_write_at = std::size_t{data[2]} * block;
    }
    faults.read_size = 1 + (data[3] & 0x3f) * 67;
    faults.interrupt = (data[3] & 0x40) != 0;
    faults.write_size = (data[3] & 0x80) != 0 ? 1000 : block;

    const int file = memfd_create("qel.ini", 0);
    const int keeper = dup(file);
    if (file < 0 || keeper < 0) {
        std::abort();
    }
    DescriptorSource standard_input(0, fuzz_read);
    testing::MemorySink output;
    testing::MemorySink errors;
    int status = 0;
    {
        Console console(standard_input, output, errors);
        status = run_program(console, [file] {
            SettingsOpening opening;
            opening.sink = std::make_unique<SettingsFile>(file, fuzz_write);
            return opening;
        });
    }
    const std::string written = read_back(keeper);
    close(keeper);

    // What the model says for the input as far as it could be read.
    const model::Prediction expected = model::predict(
        std::string_view(faults.typed).substr(0, std::min(faults.fail_read_at, faults.typed.size())));
    const std::string records = model::file_text(expected.records);
    const std::string read_error =
        faults.fail_read_at != std::string::npos ? "cannot read standard input: Input/output error" : "";
    const std::string shown = errors.text;

    if (faults.fail_write_at < records.size()) {
        // The refused block and everything after it never reach the file.
        fuzzing::expect_same("qel.ini", records.substr(0, faults.fail_write_at), written);
        fuzzing::expect_same("the exit status", "255", std::to_string(status));
        const bool during_dialogue = faults.fail_write_at + block <= records.size();
        const std::string last_line =
            during_dialogue ? "; the dialogue is stopped\n" : "qelini: qel.ini was not written completely: No space left on device\n";
        if (!fuzzing::ends_with(shown, last_line)) {
            fuzzing::report_difference("the end of standard error", last_line, shown);
        }
        if (during_dialogue && shown.find("qelini: writing qel.ini failed at the ") == std::string::npos) {
            fuzzing::report_difference("standard error", "qelini: writing qel.ini failed at the ...", shown);
        }
        return 0;
    }
    fuzzing::expect_same("qel.ini", records, written);
    fuzzing::expect_same("the exit status", std::to_string(expected.status), std::to_string(status));
    fuzzing::expect_same("standard error", model::error_text(expected, expected.input_ran_out ? read_error : ""), shown);
    return 0;
}
