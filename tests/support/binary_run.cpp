/*
 * Runs the program under test in a child process and gathers what it left behind as a BinaryRun. A
 * run gets a fresh work directory whose `run` folder is the program's current directory, while
 * typed input and captured streams lie beside it, out of the listing of files. The child puts its
 * descriptors on 0, 1 and 2 and ends in exec_in(); the parent feeds it, waits with wait4() and
 * hands status and usage to collect(). The terminal runs read the output from a pseudo-terminal
 * and spill it to the `stdout` file, so collect() serves them too. InteractiveRun splits the same
 * path over several calls, with negative descriptors and pids marking what is already closed or
 * reaped.
 */
#include "binary_run.hpp"
#include "file_bytes.hpp"
#include "repetition.hpp"
#include "temporary_directory.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace qelini::testing {
namespace {

namespace fs = std::filesystem;

void spill(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A run's own folder: the program runs in its `run`, beside the files the
// harness keeps there (the typed input, both output streams).
std::unique_ptr<TemporaryDirectory> fresh_work_directory() {
    auto work = std::make_unique<TemporaryDirectory>();
    fs::create_directory(*work / "run");
    return work;
}

// In the child: puts `from` on descriptor `to`, or closes `to` when `from`
// is negative.
void place(int from, int to) {
    // Since a negative `from` closes the target, a caller can pass on the -1 that stands for a
    // closed stream without a case of its own.
    if (from < 0) {
        close(to);
    } else if (from != to) {
        dup2(from, to);
        close(from);
    }
}

// Writes all of `bytes`; false when the reader has gone.
bool write_all(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        // A pipe may take only part of the bytes, so each round goes on from `written`. An empty
        // string makes no call and counts as written.
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes generated input in blocks. A program that stops reading early ends
// the feeding (the test then sees its exit status), rather than the test.
void feed(int fd, const RunOptions::Generated& input) {
    // With the signal ignored, writing to a pipe without a reader returns an error, which
    // write_all() turns into false, instead of killing the harness.
    std::signal(SIGPIPE, SIG_IGN);
    if (!write_all(fd, input.head)) {
        return;
    }
    // Blocks hold about 64 KiB, to save system calls: a `repeated` of 10 bytes gives 6553 copies,
    // 65530 bytes. One longer than 65536 bytes would give 0 and is raised to 1, without which the
    // loop below would never end. The inner max keeps an empty string from dividing by zero.
    const std::size_t per_block = std::max<std::size_t>(1, 65536 / std::max<std::size_t>(1, input.repeated.size()));
    const std::string block = repeated(input.repeated, per_block);
    std::size_t left = input.times;
    for (; left >= per_block; left -= per_block) {
        if (!write_all(fd, block)) {
            return;
        }
    }
    // The copies that fill no whole block go one by one: with 6553 to a block, 15000 times is two
    // blocks and 1894 single writes.
    for (; left > 0; --left) {
        if (!write_all(fd, input.repeated)) {
            return;
        }
    }
    write_all(fd, input.tail);
}

// The user and group an unprivileged run takes, or none when the test does
// not run as root.
struct Identity {
    bool drop = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// The user nobody, for runs that must not have root's powers.
Identity nobody() {
    const passwd* user = getpwnam("nobody");
    if (user == nullptr) {
        throw RunSkipped("running as root and there is no user nobody to drop privileges to");
    }
    return {true, user->pw_uid, user->pw_gid};
}

// Outside root the option changes nothing: the run keeps the test's own user, and the default
// Identity makes become() do nothing.
Identity identity_for(const RunOptions& options) {
    return options.unprivileged && geteuid() == 0 ? nobody() : Identity{};
}

// In the child: takes on `identity`, or exits.
void become(const Identity& identity) {
    // The order matters: dropping the groups and changing the group need root's rights, which
    // setuid() gives up, so it comes last. A failure ends the child with 125 rather than letting
    // it go on with root's powers.
    if (identity.drop && (setgroups(0, nullptr) != 0 || setgid(identity.gid) != 0 || setuid(identity.uid) != 0)) {
        _exit(125);
    }
}

// Runs `script` to its end before returning. With -e bash stops at the first failing command, and
// that status, like the child's own 125, 126 and 127, becomes an exception in the parent.
void run_setup(const fs::path& run_dir, const std::string& script, const Identity& identity) {
    const pid_t child = fork();
    if (child == 0) {
        become(identity);
        if (chdir(run_dir.c_str()) != 0) {
            _exit(126);
        }
        // execl() returns only when it fails, so the line after it is reached only if bash could
        // not be started.
        execl("/bin/bash", "bash", "-e", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the setup failed: " + script);
    }
}

// Replaces the child with the program. `command` is taken by value because argv needs pointers to
// writable strings that stay alive until the exec. The directory changes first, so a relative path
// with a slash in `command` is resolved from `run_dir`, while a bare name is looked up in PATH.
[[noreturn]] void exec_in(const fs::path& run_dir, std::vector<std::string> command,
                          const std::vector<std::string>& arguments) {
    // As a shell starts it: a reader that goes away would kill the program
    // unless it ignores SIGPIPE itself, whatever the harness ignores.
    std::signal(SIGPIPE, SIG_DFL);
    if (chdir(run_dir.c_str()) != 0) {
        _exit(126);
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    // The pointers are taken only after the arguments are in, since growing `command` could move
    // its strings and leave them dangling.
    std::vector<char*> argv;
    for (auto& word : command) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Does not throw on a failed lookup: the error overload reports a missing name as not_found and
// another failure as a type that ends in `other`, as a FIFO does too.
Entry entry_of(const fs::path& path) {
    std::error_code error;
    switch (fs::symlink_status(path, error).type()) {
        case fs::file_type::not_found: return Entry::absent;
        case fs::file_type::regular: return Entry::file;
        case fs::file_type::directory: return Entry::directory;
        case fs::file_type::symlink: return Entry::link;
        case fs::file_type::character:
        case fs::file_type::block: return Entry::device;
        default: return Entry::other;
    }
}

// Call it only after the child has been reaped and its output is in the work directory, as it
// reads the files as they stand.
BinaryRun collect(const fs::path& work, int wait_status, const rusage& usage) {
    BinaryRun run;
    run.status = status_of(wait_status);
    run.output = slurp(work / "stdout");
    run.errors = slurp(work / "stderr");
    const fs::path run_dir = work / "run";
    run.settings_entry = entry_of(run_dir / "qel.ini");
    // Only a regular file is read. A link is not followed, and a FIFO, whose reading could block,
    // is left alone; `settings` then stays empty.
    if (run.settings_entry == Entry::file) {
        run.settings = slurp(run_dir / "qel.ini");
    }
    // The messages name the directory: a fresh one each run, so shown as
    // {dir} to compare (in qel.ini too, when standard error was that file).
    run.errors = with_directory_shown(run.errors, run_dir);
    run.settings = with_directory_shown(run.settings, run_dir);
    run.files = names_in(run_dir);
    // Linux gives ru_maxrss in KiB, so the value needs no conversion.
    run.peak_rss_kib = usage.ru_maxrss;
    return run;
}

}  // namespace

int status_of(int wait_status) {
    // Exit status 3 gives 3, and an end by SIGKILL, signal 9, gives 137. The status must be that
    // of a child that has ended, not one that is merely stopped.
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// With the run directory /tmp/a/run, both "/tmp/a/run/qel.ini" and "Z:\tmp\a\run\qel.ini" lose
// their directory: they become "{dir}/qel.ini" and "{dir}\qel.ini". The path must not be empty,
// since an empty text is found at every position and the loop would not end.
std::string with_directory_shown(std::string text, const fs::path& run_dir) {
    std::string windows_form = "Z:" + run_dir.string();
    std::replace(windows_form.begin(), windows_form.end(), '/', '\\');
    for (const std::string& shown : {windows_form, run_dir.string()}) {
        for (std::size_t at = text.find(shown); at != std::string::npos; at = text.find(shown, at)) {
            text.replace(at, shown.size(), "{dir}");
        }
    }
    return text;
}

std::string names_in(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator promises no order, so without the sort two equal runs could list their
    // files differently.
    std::sort(names.begin(), names.end());
    std::string listed;
    for (const auto& name : names) {
        listed += name + "\n";
    }
    return listed;
}

// The program's path is the last word, and a second word exists only when an emulator stands
// before it. run_binary() relies on both when it tells an emulated run by the size and replaces
// back() with a copy. A variable set to nothing counts as unset.
std::vector<std::string> program_command() {
    std::vector<std::string> command;
    if (const char* emulator = std::getenv("QELINI_EMULATOR"); emulator != nullptr && *emulator != '\0') {
        command.emplace_back(emulator);
    }
    const char* binary = std::getenv("QELINI_BINARY");
    command.emplace_back(binary != nullptr && *binary != '\0' ? binary : QELINI_BINARY);
    return command;
}

namespace {

// In the child: becomes a session with a new terminal, then runs `start` in
// a background process group of it that ignores SIGTTIN, so that reading the
// terminal fails with EIO. Exits with the status of that run.
[[noreturn]] void run_as_background_job(const std::function<void(int terminal)>& start) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    // setsid() fails for a process group leader, so this has to run in a freshly forked child.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || setsid() < 0) {
        _exit(124);
    }
    const int terminal = open(ptsname(master), O_RDWR);  // the controlling terminal now
    if (terminal < 0) {
        _exit(124);
    }
    // Makes the terminal the session's controlling one even where opening it did not. Job control,
    // and with it the failing read, applies only to a controlling terminal.
    ioctl(terminal, TIOCSCTTY, 0);
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);  // not the terminal's foreground group
        // An ignored signal stays ignored across exec, so the program inherits this. With the
        // default action the read would stop the job, and the wait below would not return.
        std::signal(SIGTTIN, SIG_IGN);
        start(terminal);
    }
    int status = 0;
    waitpid(job, &status, 0);
    // Passes the job's end on as an exit status: a job killed by signal 9 makes this process exit
    // with 137, which status_of() in the parent then returns unchanged.
    _exit(status_of(status));
}

}  // namespace

BinaryRun run_binary(const std::string& typed, const RunOptions& options) {
    // A program that exits early must not take the harness down with it.
    std::signal(SIGPIPE, SIG_IGN);
    using Input = RunOptions::Input;
    using Output = RunOptions::Output;
    const Input input = options.input;
    const auto work_directory = fresh_work_directory();
    const fs::path& work = work_directory->path();
    const fs::path run_dir = work / "run";
    const fs::path input_path = work / "stdin";
    spill(input_path, typed);
    int pipe_ends[2] = {-1, -1};
    // Generated input takes the pipe whatever `input` says, and start() lets it win there as well.
    const bool piped = options.generated_input != nullptr || input == Input::nonblocking_pipe;
    if (piped && pipe(pipe_ends) != 0) {
        throw std::runtime_error("pipe failed");
    }
    if (input == Input::nonblocking_pipe) {
        // Only the read end becomes non-blocking. The two ends have separate flags, so the
        // harness's own writes still wait when the pipe is full.
        fcntl(pipe_ends[0], F_SETFL, fcntl(pipe_ends[0], F_GETFL) | O_NONBLOCK);
    }
    if (input == Input::background_terminal) {
        // Tried here because the child can only exit with 124, which would look like a status of
        // the program; the parent can still skip the test.
        const int probe = posix_openpt(O_RDWR | O_NOCTTY);
        const bool usable = probe >= 0 && grantpt(probe) == 0 && unlockpt(probe) == 0;
        if (probe >= 0) {
            close(probe);
        }
        if (!usable) {
            throw RunSkipped("this machine gives no pseudo-terminal (/dev/ptmx)");
        }
    }
    if (options.setup_as_nobody && geteuid() != 0) {
        throw RunSkipped("a file planted by another user needs the tests to run as root");
    }
    const Identity identity = identity_for(options);
    const Identity setup_identity = options.setup_as_nobody ? nobody() : identity;
    // The run directory goes to the user who must write there: nobody when the program runs as
    // nobody, and also when only the setup does and the program stays root.
    const Identity& owner = identity.drop ? identity : setup_identity;
    if (owner.drop) {
        // The user run as must reach and write the run directory.
        fs::permissions(work, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        if (chown(run_dir.c_str(), owner.uid, owner.gid) != 0) {
            throw std::runtime_error("chown failed");
        }
    }
    std::vector<std::string> command = program_command();
    // Wine runs only in a prefix of its user's own: a run as nobody takes the
    // one made for it (the fixture windows.unprivileged_wineprefix_make).
    std::string nobody_prefix;
    const bool emulated = command.size() > 1;
    if (identity.drop && emulated) {
        const char* prefix = std::getenv("QELINI_UNPRIVILEGED_WINEPREFIX");
        if (prefix == nullptr || *prefix == '\0') {
            throw RunSkipped(
                "a run as nobody under an emulator needs QELINI_UNPRIVILEGED_WINEPREFIX, a wine prefix of "
                "nobody's own (ctest --preset windows makes it)");
        }
        nobody_prefix = prefix;
    }
    if (identity.drop) {
        // The build tree may lie where the user run as cannot reach (/root).
        const fs::path copy = work / fs::path(command.back()).filename();
        // The copy lies in `work`, beside the run directory, so it does not show up among the
        // names that collect() lists.
        fs::copy_file(command.back(), copy);
        command.back() = copy.string();
    }
    // `prepare` runs in the harness itself, with the test's own rights, and before the setup
    // script, which can therefore build on what it made.
    if (options.prepare) {
        options.prepare(run_dir);
    }
    if (!options.setup.empty()) {
        run_setup(run_dir, options.setup, setup_identity);
    }

    // Stays empty for both a closed output and a broken pipe; start() tells them apart by looking
    // at the pipe first.
    std::string output_path;
    switch (options.output) {
        case Output::captured: output_path = (work / "stdout").string(); break;
        case Output::device_full: output_path = "/dev/full"; break;
        case Output::discarded: output_path = "/dev/null"; break;
        case Output::settings_file: output_path = (run_dir / "qel.ini").string(); break;
        case Output::closed: break;
        case Output::broken_pipe: break;
    }
    int broken_pipe[2] = {-1, -1};
    if (options.output == Output::broken_pipe) {
        if (pipe(broken_pipe) != 0) {
            throw std::runtime_error("pipe failed");
        }
        // Without a reader the program's first write to this pipe raises SIGPIPE, or fails with
        // EPIPE if the program ignores that signal.
        close(broken_pipe[0]);
    }
    // `errors_into` wins over `errors_to_settings_file`, and `errors_closed`, checked in start(),
    // wins over both.
    const std::string errors_path = options.errors_into != nullptr    ? (run_dir / options.errors_into).string()
                                    : options.errors_to_settings_file ? (run_dir / "qel.ini").string()
                                                                      : (work / "stderr").string();

    // Runs in the child only and does not return, since it ends in exec_in(). `terminal` matters
    // only for the background terminal; other runs pass -1.
    auto start = [&](int terminal) {
        // The child must give up its copy of the write end, or the program would never see the end
        // of its input.
        if (pipe_ends[1] >= 0) {
            close(pipe_ends[1]);
        }
        int in = -1;
        switch (input) {
            case Input::typed: in = open(input_path.c_str(), O_RDONLY); break;
            case Input::closed: break;
            case Input::directory: in = open(work.c_str(), O_RDONLY | O_DIRECTORY); break;
            case Input::nonblocking_pipe: in = pipe_ends[0]; break;
            case Input::background_terminal: in = terminal; break;
            case Input::settings_file: in = open((run_dir / "qel.ini").c_str(), O_RDONLY); break;
            // Opening a FIFO for reading alone would wait for a writer; with O_RDWR Linux opens it
            // at once.
            case Input::settings_fifo: in = open((run_dir / "qel.ini").c_str(), O_RDWR); break;
        }
        if (options.generated_input != nullptr) {
            in = pipe_ends[0];
        }
        // O_APPEND lets output and errors share qel.ini: each opening has its own offset, and
        // without it one stream would overwrite the other. Leaving out O_TRUNC keeps what the file
        // already held.
        const int out = broken_pipe[1] >= 0   ? broken_pipe[1]
                        : output_path.empty() ? -1
                                              : open(output_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const int err = options.errors_closed ? -1 : open(errors_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        place(err, 2);
        place(in, 0);
        place(out, 1);
        if (options.open_files_limit >= 0) {
            // A descriptor the test's runner left open would take one of
            // those the limit leaves the program: only the standard three
            // reach it.
            for (int descriptor = 3; descriptor < options.open_files_limit; ++descriptor) {
                // fcntl() gives -1 for a number that is not open. The others are marked to close
                // at the exec: with a limit of 10 these are 3 to 9.
                if (const int flags = fcntl(descriptor, F_GETFD); flags != -1) {
                    fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
                }
            }
            const rlimit limit{static_cast<rlim_t>(options.open_files_limit),
                               static_cast<rlim_t>(options.open_files_limit)};
            // Soft and hard limit are set alike, so a program without root's powers cannot raise
            // its limit again. Limits survive the exec.
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        if (options.file_size_limit >= 0) {
            const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                               static_cast<rlim_t>(options.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.memory_limit >= 0) {
            const rlimit limit{static_cast<rlim_t>(options.memory_limit), static_cast<rlim_t>(options.memory_limit)};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (!nobody_prefix.empty()) {
            setenv("WINEPREFIX", nobody_prefix.c_str(), 1);
        }
        // Comes after the files are opened, because these were opened with the harness's rights,
        // which nobody may lack; descriptors already open keep working after the change.
        become(identity);
        exec_in(run_dir, command, options.arguments);
    };
    const pid_t child = fork();
    if (child == 0) {
        if (input == Input::background_terminal) {
            run_as_background_job(start);
        }
        start(-1);
    }
    if (broken_pipe[1] >= 0) {
        close(broken_pipe[1]);
    }
    if (piped) {
        // The program must hold the only read end. If the harness kept one, writing to a program
        // that has ended would block once the pipe is full, instead of failing.
        close(pipe_ends[0]);
        if (options.generated_input != nullptr) {
            feed(pipe_ends[1], *options.generated_input);
        } else {
            // The program meets an empty non-blocking pipe in between.
            const std::size_t half = typed.size() / 2;
            // For 7 typed bytes this sends 3, and the remaining 4 after the pause.
            write_all(pipe_ends[1], typed.substr(0, half));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            write_all(pipe_ends[1], typed.substr(half));
        }
        close(pipe_ends[1]);
    }
    int wait_status = 0;
    rusage usage{};
    wait4(child, &wait_status, 0, &usage);
    // Comes before collect(), so whatever `inspect` changes in the directory shows in the result.
    if (options.inspect) {
        options.inspect(run_dir);
    }
    return collect(work, wait_status, usage);
}

InteractiveRun::InteractiveRun(const std::function<void(const fs::path&)>& prepare, bool cores_allowed,
                               bool output_held)
    : work_(fresh_work_directory()) {
    std::signal(SIGPIPE, SIG_IGN);
    if (prepare) {
        prepare(*work_ / "run");
    }
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const std::string output_path = (*work_ / "stdout").string();
    const std::string errors_path = (*work_ / "stderr").string();
    int held[2] = {-1, -1};
    if (output_held) {
        if (pipe(held) != 0) {
            throw std::runtime_error("pipe failed");
        }
        // Fills the pipe until a write fails instead of waiting: one that holds 65536 bytes takes
        // 16 blocks, and the 17th write ends the loop.
        fcntl(held[1], F_SETFL, O_NONBLOCK);
        const std::string block(4096, 'x');
        while (write(held[1], block.data(), block.size()) > 0) {
        }
        // The child's copy shares this flag, so it must be cleared again; otherwise the program's
        // write would fail with EAGAIN rather than wait.
        fcntl(held[1], F_SETFL, 0);
        // Kept open though nothing is read from it, because with no reader the program's write
        // would fail instead of waiting.
        held_output_ = held[0];
    }
    child_ = fork();
    if (child_ == 0) {
        close(pipe_ends[1]);
        // As typed at a terminal: Ctrl-C, SIGTERM and SIGQUIT reach the
        // program even when the tests run where they are ignored; a SIGQUIT
        // leaves no core file in the run directory.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGQUIT, SIG_DFL);
        rlimit core{0, 0};
        if (cores_allowed && getrlimit(RLIMIT_CORE, &core) == 0) {
            // The soft limit rises to the hard one, which needs no privilege. Without
            // `cores_allowed` both stay 0.
            core.rlim_cur = core.rlim_max;
        }
        setrlimit(RLIMIT_CORE, &core);
        place(open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        place(output_held ? held[1] : open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        place(pipe_ends[0], 0);
        exec_in(*work_ / "run", program_command(), {});
    }
    close(pipe_ends[0]);
    if (output_held) {
        close(held[1]);
    }
    input_ = pipe_ends[1];
}

fs::path InteractiveRun::directory() const { return *work_ / "run"; }

// Cleans up after a run that was not ended by finish() or stop_with(), such as when a test fails
// halfway. SIGKILL cannot be caught, so the wait returns, and the program is gone before the
// member `work_` is destroyed.
InteractiveRun::~InteractiveRun() {
    if (held_output_ >= 0) {
        close(held_output_);
    }
    if (input_ >= 0) {
        close(input_);
    }
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
}

// Sends the text exactly as given, so a line needs its own newline. After finish() or stop_with()
// the descriptor is -1 and typing any text throws.
void InteractiveRun::type(const std::string& text) {
    if (!write_all(input_, text)) {
        throw std::runtime_error("writing to the program failed");
    }
}

bool InteractiveRun::wait_for_prompt(const std::string& prompt, std::size_t times) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string last;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string shown = slurp(*work_ / "stdout");
        // The size is checked first because the subtraction would wrap around for output shorter
        // than the prompt.
        const bool ends_with_prompt =
            shown.size() >= prompt.size() && shown.compare(shown.size() - prompt.size(), prompt.size(), prompt) == 0;
        // The count must match exactly: with the prompt "? " and the output "a? b? ", `times` 2
        // succeeds and 1 waits in vain. Equality with the previous reading, at least 20 ms older,
        // shows that the output has paused.
        if (ends_with_prompt && count_of(shown, prompt) == times && shown == last) {
            return true;
        }
        last = shown;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The closed pipe is the end of input that lets the program finish. There is no time limit, so a
// program stuck writing to a held output would keep this waiting; stop_with() is the way to end
// such a run.
BinaryRun InteractiveRun::finish() {
    close(input_);
    input_ = -1;
    int wait_status = 0;
    rusage usage{};
    wait4(child_, &wait_status, 0, &usage);
    child_ = -1;
    return collect(work_->path(), wait_status, usage);
}

// Input stays open until the program has ended, so that it meets the signal and not an end of
// input. A program that survives the signal keeps this waiting.
BinaryRun InteractiveRun::stop_with(int signal_number) {
    kill(child_, signal_number);
    int wait_status = 0;
    rusage usage{};
    wait4(child_, &wait_status, 0, &usage);
    child_ = -1;
    close(input_);
    input_ = -1;
    return collect(work_->path(), wait_status, usage);
}

Account unprivileged_account() {
    if (geteuid() != 0) {
        throw RunSkipped("this needs the tests to run as root, with an unprivileged account beside it");
    }
    const Identity identity = nobody();
    return {identity.uid, identity.gid};
}

pid_t start_as_account(const Account& account, const fs::path& directory, const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        // The account is taken on before the directory is entered, so it must itself be able to
        // reach it.
        become({true, account.uid, account.gid});
        if (chdir(directory.c_str()) != 0) {
            _exit(126);
        }
        // What `body` returns becomes the exit status. _exit() skips the exit handlers and
        // buffered output that the child inherited from the test process.
        _exit(body());
    }
    return child;
}

bool run_as_account(const Account& account, const fs::path& directory, const std::function<int()>& body) {
    const pid_t child = start_as_account(account, directory, body);
    int status = 0;
    waitpid(child, &status, 0);
    // An end by a signal counts as failure, and so do the child's own 125 and 126.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

BinaryRun run_and_hang_up(const std::string& typed, const std::string& prompt,
                          const std::function<void(const fs::path&)>& prepare) {
    std::signal(SIGPIPE, SIG_IGN);
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        if (master >= 0) {
            close(master);
        }
        throw RunSkipped("this machine gives no pseudo-terminal (/dev/ptmx)");
    }
    // Copied at once, since ptsname() returns a buffer that a later call may overwrite.
    const std::string terminal_name = ptsname(master);
    const auto work_directory = fresh_work_directory();
    const fs::path& work = work_directory->path();
    if (prepare) {
        prepare(work / "run");
    }
    const std::string errors_path = (work / "stderr").string();
    const pid_t child = fork();
    if (child == 0) {
        // The parent must hold the only descriptor of this side, or closing it there would not
        // hang up the terminal.
        close(master);
        setsid();
        const int terminal = open(terminal_name.c_str(), O_RDWR);  // the controlling terminal now
        if (terminal < 0) {
            _exit(124);
        }
        ioctl(terminal, TIOCSCTTY, 0);
        place(open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        // The terminal serves both 0 and 1, so dup2() is used here: place() would close it after
        // the first.
        dup2(terminal, 0);
        dup2(terminal, 1);
        if (terminal > 2) {
            close(terminal);
        }
        exec_in(work / "run", program_command(), {});
    }
    write_all(master, typed);
    // What the terminal shows: the echo of the typing and the console text.
    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The prompt is looked for anywhere in what was shown, the echo included, so it should not
    // occur in `typed`. When the deadline passes the hang-up follows all the same.
    while (shown.find(prompt) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd readable{master, POLLIN, 0};
        if (poll(&readable, 1, 100) > 0) {
            char bytes[4096];
            const ssize_t n = read(master, bytes, sizeof bytes);
            if (n <= 0) {
                break;
            }
            shown.append(bytes, static_cast<std::size_t>(n));
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The kernel now sends SIGHUP to the session's leader, which is the program itself; if it does
    // nothing about it, it ends with status 129.
    close(master);  // the hang-up
    int wait_status = 0;
    rusage usage{};
    wait4(child, &wait_status, 0, &usage);
    spill(work / "stdout", shown);
    return collect(work, wait_status, usage);
}

BinaryRun run_with_terminal_output(const std::vector<std::string>& arguments,
                                   const std::function<void(const fs::path&)>& prepare) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        if (master >= 0) {
            close(master);
        }
        throw RunSkipped("this machine gives no pseudo-terminal (/dev/ptmx)");
    }
    // O_NOCTTY keeps this terminal from becoming the controlling one of the harness.
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    termios modes{};
    if (terminal < 0 || tcgetattr(terminal, &modes) != 0) {
        close(master);
        throw std::runtime_error("cannot open the pseudo-terminal's other side");
    }
    // With output processing on, a line feed would arrive as two bytes: "a\nb" would be read as
    // four bytes instead of three. It is set before the fork, so the program's first write is
    // already unchanged.
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(terminal, TCSANOW, &modes);
    const auto work_directory = fresh_work_directory();
    const fs::path& work = work_directory->path();
    if (prepare) {
        prepare(work / "run");
    }
    const std::string errors_path = (work / "stderr").string();
    const pid_t child = fork();
    if (child == 0) {
        close(master);
        place(open("/dev/null", O_RDONLY), 0);
        place(terminal, 1);
        place(open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        exec_in(work / "run", program_command(), arguments);
    }
    // While the harness held this side open, the reading below would not end after the program
    // did.
    close(terminal);
    // Until the program has ended and the terminal's last other side with
    // it: then a read fails (EIO) or gives nothing.
    std::string shown;
    char bytes[4096];
    // Reads while the program runs and waits for it only afterwards: the terminal buffers little,
    // so a long output would otherwise block the program for good.
    for (ssize_t n = read(master, bytes, sizeof bytes); n > 0; n = read(master, bytes, sizeof bytes)) {
        shown.append(bytes, static_cast<std::size_t>(n));
    }
    close(master);
    int wait_status = 0;
    rusage usage{};
    wait4(child, &wait_status, 0, &usage);
    spill(work / "stdout", shown);
    return collect(work, wait_status, usage);
}

}  // namespace qelini::testing
