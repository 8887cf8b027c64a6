#pragma once

// A process of the test's own holding a lease on a file, which gives it up
// when it is told to (SIGIO, the lease break), as a file server does.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

namespace qelini::testing {

namespace lease_detail {
inline int leased = -1;              // the holder's descriptor, for its signal handler
inline char removed_at_break[4096];  // the name it removes before it lets go; empty: none
inline char replacement[4096];       // the file it renames over that name first; empty: none
}  // namespace lease_detail

// What the holder does when the lease is broken: lets go, first removes the
// file's name (as a refused run does with the file it created), or holds on
// until the system takes the lease (its lease-break time).
enum class AtLeaseBreak { let_go, remove_then_let_go, replace_then_let_go, hold_on };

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
        const bool gives_up_name =
            at_break == AtLeaseBreak::remove_then_let_go || at_break == AtLeaseBreak::replace_then_let_go;
        if (gives_up_name && file.native().size() + 5 < sizeof lease_detail::removed_at_break) {
            std::memcpy(lease_detail::removed_at_break, file.c_str(), file.native().size() + 1);
        }
        if (at_break == AtLeaseBreak::replace_then_let_go && lease_detail::removed_at_break[0] != '\0') {
            // Made now, renamed over the name when the lease is broken.
            const std::string made = file.native() + ".new";
            const int replacement = open(made.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (replacement >= 0 && write(replacement, "replacement\n", 12) == 12) {
                std::memcpy(lease_detail::replacement, made.c_str(), made.size() + 1);
            }
            close(replacement);
        }
        struct sigaction action {};
        action.sa_handler = at_break == AtLeaseBreak::hold_on ? SIG_IGN : [](int) {
            if (lease_detail::removed_at_break[0] != '\0') {
                // The breaker's first open, a non-blocking one, breaks the
                // lease: the name goes only once it waits for the holder.
                const timespec a_while{0, 200'000'000};
                nanosleep(&a_while, nullptr);
                if (lease_detail::replacement[0] != '\0') {
                    rename(lease_detail::replacement, lease_detail::removed_at_break);
                } else {
                    unlink(lease_detail::removed_at_break);
                }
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
