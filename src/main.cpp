#include <csignal>
#include <iostream>

#include "dialogue/command_line.hpp"
#include "dialogue/driver.hpp"
#include "dialogue/standard_input.hpp"
#include "settings/settings_file.hpp"

int main(int argc, char** argv) {
    if (argc > 1) {
        return qelini::answer_arguments(argc, argv, std::cout, std::cerr);
    }
#if !defined(_WIN32)
    // A console reader that goes away must not kill the run: the answers
    // still arriving belong in qel.ini. A file-size limit is a write error
    // like a full disk, reported, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    std::ios::sync_with_stdio(false);
    qelini::StandardInput standard_input;
    std::istream input(&standard_input);
    return qelini::run_program(input, std::cout, std::cerr, qelini::create_settings_file);
}
