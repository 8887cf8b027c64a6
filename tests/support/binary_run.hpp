#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qelini::testing {

class TemporaryDirectory;

// What a name in the run directory is, seen without following a link.
enum class Entry { absent, file, directory, link, device, other };

// What one run of the built qelini binary did, in a fresh empty directory.
struct BinaryRun {
    int status = -1;  // as status_of() gives it
    std::string output;
    std::string errors;    // the run directory's path in it shown as {dir}
    std::string settings;  // qel.ini afterwards, when it is a file; else empty
    Entry settings_entry = Entry::absent;
    std::string files;  // names left in the directory, one per line, sorted
    long peak_rss_kib = 0;
};

struct RunOptions {
    // Standard output: a file the test reads, closed, /dev/full, /dev/null,
    // qel.ini itself in the run directory, or a pipe whose reader has gone.
    enum class Output { captured, closed, device_full, discarded, settings_file, broken_pipe };
    Output output = Output::captured;
    // Standard input: the typed text from a file, closed, a directory (every
    // read fails), a non-blocking pipe that gets the typed text in two halves
    // with a pause between them, or the terminal of a background job that
    // ignores SIGTTIN (every read fails with EIO).
    // qel.ini itself of the run directory (read only), or a FIFO qel.ini
    // opened for reading and writing, so that it is open at the start.
    enum class Input { typed, closed, directory, nonblocking_pipe, background_terminal, settings_file, settings_fifo };
    Input input = Input::typed;
    bool errors_closed = false;
    bool errors_to_settings_file = false;
    // Another file of the run directory that standard error is appended to.
    const char* errors_into = nullptr;
    // RLIMIT_FSIZE in bytes for the program, when not negative.
    long file_size_limit = -1;
    // RLIMIT_NOFILE for the program, when not negative.
    long open_files_limit = -1;
    // RLIMIT_AS in bytes for the program, when not negative.
    long memory_limit = -1;
    // Standard input made while the program runs, through a pipe, instead of
    // the typed text: `head`, then `repeated` `times` over, then `tail`.
    struct Generated {
        std::string head;
        std::string repeated;
        std::size_t times = 0;
        std::string tail;
    };
    const Generated* generated_input = nullptr;
    // Runs in the fresh directory before the program starts.
    std::function<void(const std::filesystem::path&)> prepare;
    // Looks at the run directory after the program has ended, before it is
    // removed.
    std::function<void(const std::filesystem::path&)> inspect;
    // Bash commands run in the fresh directory before the program starts, as
    // the user the program runs as.
    std::string setup;
    // Run the setup and the program as the user nobody when the test runs as
    // root, since root may write where others may not.
    bool unprivileged = false;
    // Run only the setup as nobody, the program as the test's own user: a
    // link planted by someone else.
    bool setup_as_nobody = false;
    std::vector<std::string> arguments;
};

// Thrown when a run cannot be set up on this machine (a missing user); the
// test is then skipped, not failed.
struct RunSkipped : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A child's wait status as a shell reports it: the exit status, or 128 plus
// the number of the signal that ended it.
int status_of(int wait_status);

// `text` with the run directory `run_dir` shown as {dir}, whether the
// program names it as Linux does or, under wine, as Windows does (on drive
// Z:, with backslashes).
std::string with_directory_shown(std::string text, const std::filesystem::path& run_dir);

// The names in `directory`, sorted, one per line.
std::string names_in(const std::filesystem::path& directory);

// The program under test: QELINI_BINARY from the environment, else the one
// this build made; QELINI_EMULATOR, when set, runs it (wine for a Windows
// build).
std::vector<std::string> program_command();

// Runs the program with `typed` as its standard input.
BinaryRun run_binary(const std::string& typed, const RunOptions& options = {});

// The user nobody, for runs and setups that must not have root's powers;
// throws RunSkipped when the tests do not run as root or there is no such
// user.
struct Account {
    unsigned uid = 0;
    unsigned gid = 0;
};
Account unprivileged_account();

// Runs `body` in a child process as the unprivileged account, in `directory`;
// true when it exited with status 0.
// Starts `body` in a child process as `account` in `directory`; the caller
// waits for it (or kills it).
pid_t start_as_account(const Account& account, const std::filesystem::path& directory,
                       const std::function<int()>& body);
bool run_as_account(const Account& account, const std::filesystem::path& directory, const std::function<int()>& body);

// A run whose standard input is a pipe the test writes to, so that it can be
// stopped from outside while it waits for an answer.
class InteractiveRun {
public:
    // `cores_allowed`: the run starts with the core file limit as high as
    // it may go, not none (what the program makes of its own limit).
    // `output_held`: standard output is a pipe already full that nobody
    // reads, so the program's first write to it waits (a terminal held by
    // Ctrl-S).
    explicit InteractiveRun(const std::function<void(const std::filesystem::path&)>& prepare = {},
                            bool cores_allowed = false, bool output_held = false);
    // The directory the program runs in.
    std::filesystem::path directory() const;
    // The running program's process.
    pid_t process() const { return child_; }
    // Closes standard input and collects what the run left behind once it
    // has ended by itself.
    BinaryRun finish();
    ~InteractiveRun();
    InteractiveRun(const InteractiveRun&) = delete;
    InteractiveRun& operator=(const InteractiveRun&) = delete;

    void type(const std::string& text);
    // Waits until the console output ends with `prompt` `times` times over
    // and has stopped growing; false after ten seconds without.
    bool wait_for_prompt(const std::string& prompt, std::size_t times = 1);
    // Sends `signal_number` and collects what the run left behind.
    BinaryRun stop_with(int signal_number);

private:
    // By pointer, so that this header needs no GoogleTest: the golden runner
    // links none.
    std::unique_ptr<TemporaryDirectory> work_;
    int input_ = -1;
    int child_ = -1;
    int held_output_ = -1;  // the read end of a held standard output
};

// A run on a real pseudo-terminal, as the controlling terminal of its own
// session: `typed` is typed, and once the console shows `prompt` the
// terminal is hung up (its other side closed), as when an SSH session drops.
// Standard error goes to a file; standard output is the terminal.
BinaryRun run_and_hang_up(const std::string& typed, const std::string& prompt,
                          const std::function<void(const std::filesystem::path&)>& prepare = {});

// A run with `arguments` whose standard output is a pseudo-terminal that
// passes its bytes on unchanged (no CR added before a line feed): `output`
// is what the terminal was sent. Standard input is /dev/null, standard error
// a file.
BinaryRun run_with_terminal_output(const std::vector<std::string>& arguments,
                                   const std::function<void(const std::filesystem::path&)>& prepare = {});

}  // namespace qelini::testing
