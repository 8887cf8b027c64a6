#pragma once

// A process of the test's own holding a lease on a file, which gives it up
// when it is told to (SIGIO, the lease break), as a file server does.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>

namespace qelini::testing {

namespace lease_detail {
inline int leased = -1;              // the holder's descriptor, for its signal handler
inline char removed_at_break[4096];  // the name it removes before it lets go; empty: none
}  // namespace lease_detail

// What the holder does when the lease is broken: lets go, first removes the
// file's name (as a refused run does with the file it created), or holds on
// until the system takes the lease (its lease-break time).
enum class AtLeaseBreak { let_go, remove_then_let_go, hold_on };

// Starts a holder of a lease of `type` (F_RDLCK or F_WRLCK) on `file`; its
// pid, or -1 when the file system gives no leases (nothing is left running).
inline pid_t hold_lease(const std::filesystem::path& file, int type, AtLeaseBreak at_break = AtLeaseBreak::let_go) {
    int ready[2];
    if (pipe(ready) != 0) {
        return -1;
    }
    const pid_t holder = fork();
    if (holder == 0) {
        lease_detail::leased = open(file.c_str(), type == F_WRLCK ? O_WRONLY : O_RDONLY);
        if (at_break == AtLeaseBreak::remove_then_let_go &&
            file.native().size() < sizeof lease_detail::removed_at_break) {
            std::memcpy(lease_detail::removed_at_break, file.c_str(), file.native().size() + 1);
        }
        struct sigaction action {};
        action.sa_handler = at_break == AtLeaseBreak::hold_on ? SIG_IGN : [](int) {
            if (lease_detail::removed_at_break[0] != '\0') {
                // The breaker's first open, a non-blocking one, breaks the
                // lease: the name goes only once it waits for the holder.
                const timespec a_while{0, 200'000'000};
                nanosleep(&a_while, nullptr);
                unlink(lease_detail::removed_at_break);
            }
            fcntl(lease_detail::leased, F_SETLEASE, F_UNLCK);
        };
        sigaction(SIGIO, &action, nullptr);
        const char status = fcntl(lease_detail::leased, F_SETLEASE, type) == 0 ? 'y' : 'n';
        if (write(ready[1], &status, 1) != 1) {
            _exit(1);
        }
        for (;;) {
            pause();
        }
    }
    close(ready[1]);
    char status = 'n';
    if (holder < 0 || read(ready[0], &status, 1) != 1) {
        status = 'n';
    }
    close(ready[0]);
    if (status != 'y') {
        if (holder > 0) {
            kill(holder, SIGKILL);
            waitpid(holder, nullptr, 0);
        }
        return -1;
    }
    return holder;
}

}  // namespace qelini::testing
