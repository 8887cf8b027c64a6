#include <io.h>
#include <stdio.h>

#include <csignal>
#include <cstring>
#include <string>

#include "system/signals.hpp"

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

// A console window closed ends the process; Ctrl-C says where the settings
// are first.
void prepare_signals() {
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
}

bool hang_up_received() { return false; }

// Windows runs a console's Ctrl-C handler on a thread of its own; the line is
// set whole before the length says it is there.
StopsHeld::StopsHeld() = default;
StopsHeld::~StopsHeld() = default;

void set_stop_line(std::string_view line) {
    stop_line_length = 0;
    const std::size_t length = line.size() < line_capacity ? line.size() : line_capacity;
    std::memcpy(stop_line, line.data(), length);
    if (line.size() > line_capacity) {
        stop_line[line_capacity - 1] = '\n';  // a line cut is still a line
    }
    stop_line_length = length;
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
