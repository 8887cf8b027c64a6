#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>
#include <string>

#include "system/descriptors.hpp"
#include "system/signals.hpp"
#include "system/stop_line_addition.hpp"
#include "system/system_calls.hpp"

namespace qelini::os {
namespace {

volatile std::sig_atomic_t hang_up = 0;

// What the stop handler reads. The line is written whole into the buffer the
// handler does not read, then handed over by one store of its number, so a
// stop at any instant writes one complete line, and setting a line needs no
// call to hold the stop signals. The longest line a run sets names its
// directory twice (the partial copy and the complete one), and a shown
// directory is at most four times the system's longest path (4096 bytes)
// with its quotes. A line starts in a room of its own, big enough for the
// lines of most directories, and only a longer one takes the heap, grown to
// the longest line set there: a run's lines take a kilobyte, not two
// buffers of the longest line's size, and a line that fits is said even
// when the heap has nothing left. No buffer is freed while the handler may
// read it, not even at the exit.
constexpr std::size_t line_capacity = 65536;
constexpr std::size_t first_room = 512;
struct StopLine {
    char first[first_room];
    char* bytes = first;
    std::size_t room = first_room;
    std::size_t length = 0;
    std::size_t set_length = 0;  // of the line as set: before the addition and the line end
    bool line_end = false;       // the line as set ended in one
};
StopLine stop_lines[2];
volatile std::sig_atomic_t current_stop_line = 0;
// Said by every line from the time it is set, before the line end: files
// the run changed that the lines themselves do not name. The handler reads
// only the lines it is copied into.
std::string addition;
// The name of the temporary copy and its directory are set while the stop
// signals are held, so the handler never removes half of a name.
char temporary_name[256];
int temporary_directory = -1;

extern "C" void note_hang_up(int) { hang_up = 1; }

// The handler calls the system directly, never through the table of calls,
// which it must not read: only async-signal-safe calls on data set before.
extern "C" void stop(int signal_number) {
    const int saved = errno;
    if (temporary_directory >= 0) {
        unlinkat(temporary_directory, temporary_name, 0);
    }
    const StopLine& line = stop_lines[current_stop_line];
    for (std::size_t done = 0; done < line.length;) {
        const ssize_t n = ::write(2, line.bytes + done, line.length - done);
        if (n < 0 && errno == EINTR) {
            continue;  // a hang-up while standard error waits: the line still goes
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    errno = saved;
    // SIGQUIT would leave a core file in the game's directory, written by
    // root and holding the run's memory: the run ends by it without one,
    // even where nothing forbade them at the start.
    if (signal_number == SIGQUIT) {
        forbid_core_files();
    }
    // The caller sees a death by the signal, as if nothing had caught it.
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

bool ignored(int signal_number) {
    struct sigaction action {};
    return calls().sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

void ignore(int signal_number) {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    calls().sigaction(signal_number, &action, nullptr);
}

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGQUIT};

void add_stop_signals(sigset_t& set) {
    for (const int signal_number : stop_signals) {
        sigaddset(&set, signal_number);
    }
}

void catch_with(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    add_stop_signals(action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a waiting read returns, and sees the flag
    calls().sigaction(signal_number, &action, nullptr);
}

}  // namespace

void forbid_core_files() {
    const struct rlimit no_core { 0, 0 };
    setrlimit(RLIMIT_CORE, &no_core);
}

void prepare_signals() {
    ignore(SIGPIPE);
    ignore(SIGXFSZ);
    // A run started under nohup keeps the hang-up ignored, and one started
    // in the background of a script keeps Ctrl-C ignored.
    if (!ignored(SIGHUP)) {
        catch_with(SIGHUP, note_hang_up);
    }
    for (const int signal_number : stop_signals) {
        if (!ignored(signal_number)) {
            catch_with(signal_number, stop);
        }
    }
}

bool hang_up_received() { return hang_up != 0; }

// Nothing here may take memory: the line in force is written as the handler
// writes it.
void say_out_of_memory() {
    static const char said[] = "qelini: not enough memory to go on\n";
    write_all(2, said, sizeof said - 1);
    const StopLine& line = stop_lines[current_stop_line];
    write_all(2, line.bytes, line.length);
}

namespace {

// The mask, like the handler's own calls, is set directly; only the
// outermost scope sets it and puts it back.
int held_depth = 0;
sigset_t mask_before_held;

}  // namespace

StopsHeld::StopsHeld() {
    if (held_depth++ == 0) {
        sigset_t stops;
        sigemptyset(&stops);
        add_stop_signals(stops);
        sigprocmask(SIG_BLOCK, &stops, &mask_before_held);
    }
}

StopsHeld::~StopsHeld() {
    if (--held_depth == 0) {
        sigprocmask(SIG_SETMASK, &mask_before_held, nullptr);
    }
}

namespace {

// Copies the line `set` (without its line end), the addition and the line
// end into the line the handler does not read, then hands it over.
void hand_over(std::string_view set, bool line_end) {
    StopLine& next = stop_lines[1 - current_stop_line];
    const std::string_view pieces[] = {set, set.empty() ? std::string_view() : std::string_view(addition),
                                       line_end ? std::string_view("\n") : std::string_view()};
    std::size_t whole = 0;
    for (const std::string_view piece : pieces) {
        whole += piece.size();
    }
    const std::size_t wanted = std::min(whole, line_capacity);
    if (wanted > next.room) {
        // The handler reads only the other line: this buffer is free to go.
        // The room doubles, for few allocations as lines grow; when the heap
        // cannot give that much, the line's own length is enough.
        std::size_t room = std::max(wanted, 2 * next.room);
        char* grown = new (std::nothrow) char[room];
        if (grown == nullptr && room > wanted) {
            room = wanted;
            grown = new (std::nothrow) char[room];
        }
        if (grown != nullptr) {
            if (next.bytes != next.first) {
                delete[] next.bytes;
            }
            next.bytes = grown;
            next.room = room;
        }
    }
    // Without the room the line is cut to what there is; a cut line is
    // still a line.
    next.length = std::min(wanted, next.room);
    std::size_t done = 0;
    for (const std::string_view piece : pieces) {
        const std::size_t n = std::min(piece.size(), next.length - done);
        if (n > 0) {  // an empty piece's view may have no bytes to copy from
            std::memcpy(next.bytes + done, piece.data(), n);
            done += n;
        }
    }
    const bool cut = next.length < whole;
    if (cut && next.length > 0) {
        next.bytes[next.length - 1] = '\n';
    }
    next.set_length = std::min(set.size(), cut && next.length > 0 ? next.length - 1 : next.length);
    next.line_end = line_end;
    // The compiler may not move the copy past the handing over.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    current_stop_line = 1 - current_stop_line;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace

void set_stop_line(std::string_view line) {
    const bool line_end = !line.empty() && line.back() == '\n';
    hand_over(line_end ? line.substr(0, line.size() - 1) : line, line_end);
}

void set_stop_line_addition(std::string_view text) {
    if (!set_addition(addition, text)) {
        return;
    }
    // The line in force says it from now on; its bytes as set are in it.
    const StopLine& current = stop_lines[current_stop_line];
    hand_over(std::string_view(current.bytes, current.set_length), current.line_end);
}

void remove_when_stopped(int directory, std::string_view name) {
    const StopsHeld held;
    if (name.size() >= sizeof temporary_name) {
        temporary_directory = -1;
        return;
    }
    std::memcpy(temporary_name, name.data(), name.size());
    temporary_name[name.size()] = '\0';
    temporary_directory = directory;
}

void keep_when_stopped() {
    const StopsHeld held;
    temporary_directory = -1;
}

}  // namespace qelini::os
