#pragma once

// A process of the test's own holding a lease on a file, which gives it up
// when it is told to (SIGIO, the lease break), as a file server does.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace qelini::testing {

namespace lease_detail {
inline int leased = -1;  // the holder's descriptor, for its signal handler
}

// Starts a holder of a lease of `type` (F_RDLCK or F_WRLCK) on `file`; its
// pid, or -1 when the file system gives no leases (nothing is left running).
inline pid_t hold_lease(const std::filesystem::path& file, int type) {
    int ready[2];
    if (pipe(ready) != 0) {
        return -1;
    }
    const pid_t holder = fork();
    if (holder == 0) {
        lease_detail::leased = open(file.c_str(), type == F_WRLCK ? O_WRONLY : O_RDONLY);
        struct sigaction action {};
        action.sa_handler = [](int) { fcntl(lease_detail::leased, F_SETLEASE, F_UNLCK); };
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
