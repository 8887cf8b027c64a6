#include <signal.h>

#include <csignal>

#include "system/signals.hpp"

namespace qelini::os {
namespace {

volatile std::sig_atomic_t hang_up = 0;

extern "C" void note_hang_up(int) { hang_up = 1; }

}  // namespace

void prepare_signals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    // A run started under nohup keeps the hang-up ignored.
    struct sigaction action {};
    if (sigaction(SIGHUP, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
        return;
    }
    action = {};
    action.sa_handler = note_hang_up;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a waiting read returns, and sees the flag
    sigaction(SIGHUP, &action, nullptr);
}

bool hang_up_received() { return hang_up != 0; }

}  // namespace qelini::os
