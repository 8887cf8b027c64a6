#include <csignal>
#include <iostream>

#include "dialogue/driver.hpp"
#include "settings/settings_file.hpp"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#if !defined(_WIN32)
// A standard stream that was closed by the caller (`>&-`) must not be taken
// over by qel.ini when it is opened; park such a descriptor on /dev/null.
void keep_standard_descriptors_open() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1) {
            const int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (null_fd != -1 && null_fd != fd) {
                dup2(null_fd, fd);
                close(null_fd);
            }
        }
    }
}
#endif

}  // namespace

int main() {
#if !defined(_WIN32)
    keep_standard_descriptors_open();
    // A reader that goes away must not kill the run: the answers still
    // arriving belong in qel.ini.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // The console is read character by character; unsynchronised streams
    // read and write in blocks.
    std::ios::sync_with_stdio(false);

    return qelini::run_program(std::cin, std::cout, std::cerr, [](std::string& reason) {
        return std::unique_ptr<qelini::SettingsSink>(qelini::create_settings_file(reason));
    });
}
