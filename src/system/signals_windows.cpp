#include <io.h>
#include <stdio.h>

#include <csignal>
#include <cstring>
#include <string>

#include "system/signals.hpp"
#include "system/stop_line_addition.hpp"

namespace qelini::os {
namespace {

// As long as the longest line a run sets (its directory twice, quoted).
constexpr std::size_t line_capacity = 65536;
char stop_line[line_capacity];
volatile std::size_t stop_line_length = 0;
char temporary_name[256];
volatile bool temporary_set = false;

extern "C" void stop(int signal_number) {
    if (temporary_set) {
        _unlink(temporary_name);
    }
    _write(2, stop_line, static_cast<unsigned>(stop_line_length));
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

}  // namespace

void forbid_core_files() {}  // no core files here

// A console window closed ends the process; Ctrl-C says where the settings
// are first.
void prepare_signals() {
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
}

bool hang_up_received() { return false; }

void say_out_of_memory() {
    static const char said[] = "qelini: not enough memory to go on\n";
    _write(2, said, sizeof said - 1);
    _write(2, stop_line, static_cast<unsigned>(stop_line_length));
}

// Windows runs a console's Ctrl-C handler on a thread of its own; the line is
// set whole before the length says it is there.
StopsHeld::StopsHeld() = default;
StopsHeld::~StopsHeld() = default;

namespace {

std::string line_as_set;  // without its line end
bool line_as_set_ends = false;
std::string addition;  // "; " and the text, or empty

void write_stop_line() {
    stop_line_length = 0;
    const std::string_view pieces[] = {line_as_set, line_as_set.empty() ? std::string_view() : addition,
                                       line_as_set_ends ? std::string_view("\n") : std::string_view()};
    std::size_t length = 0;
    std::size_t whole = 0;
    for (const std::string_view piece : pieces) {
        const std::size_t n = piece.size() < line_capacity - length ? piece.size() : line_capacity - length;
        if (n > 0) {
            std::memcpy(stop_line + length, piece.data(), n);
            length += n;
        }
        whole += piece.size();
    }
    if (whole > line_capacity) {
        stop_line[line_capacity - 1] = '\n';  // a line cut is still a line
    }
    stop_line_length = length;
}

}  // namespace

void set_stop_line(std::string_view line) {
    line_as_set_ends = !line.empty() && line.back() == '\n';
    line_as_set.assign(line.substr(0, line.size() - (line_as_set_ends ? 1 : 0)));
    write_stop_line();
}

void set_stop_line_addition(std::string_view text) {
    if (!set_addition(addition, text)) {
        return;
    }
    write_stop_line();
}

// Names on Windows are relative to the current directory.
void remove_when_stopped(int, std::string_view name) {
    temporary_set = false;
    if (name.size() < sizeof temporary_name) {
        std::memcpy(temporary_name, name.data(), name.size());
        temporary_name[name.size()] = '\0';
        temporary_set = true;
    }
}

void keep_when_stopped() { temporary_set = false; }

}  // namespace qelini::os
