// Runs a command many times, each with a given file as standard input and
// standard output and error on /dev/null, and reports the median and best
// wall time per run and the largest peak resident set size of any run.
//
//   spawn_timer [--remove FILE] RUNS INPUT_FILE COMMAND [ARGS...]
//
// --remove FILE deletes FILE (relative to the current directory) before every
// run, outside the timed part, so that each run creates it anew.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
    const char* remove_before = nullptr;
    if (argc > 2 && std::strcmp(argv[1], "--remove") == 0) {
        remove_before = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: spawn_timer [--remove FILE] RUNS INPUT_FILE COMMAND [ARGS...]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const char* input = argv[2];
    std::vector<double> times;
    long peak_kib = 0;
    for (int i = 0; i < runs; ++i) {
        if (remove_before != nullptr) {
            unlink(remove_before);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        if (posix_spawn(&child, argv[3], &actions, nullptr, argv + 3, environ) != 0) {
            std::perror("posix_spawn");
            return 1;
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        const auto stop = std::chrono::steady_clock::now();
        posix_spawn_file_actions_destroy(&actions);
        times.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
        peak_kib = std::max(peak_kib, usage.ru_maxrss);
    }
    std::sort(times.begin(), times.end());
    std::printf("median_us %.1f best_us %.1f peak_rss_kib %ld\n", times[times.size() / 2], times.front(), peak_kib);
    return 0;
}
