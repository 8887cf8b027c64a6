/* Times whole runs of several programs in turn: one run of each per round,
 * the order turned by one at every round so that none always follows the
 * same one (a run leaves qel.ini as the next finds it), after 50 rounds of
 * warm-up. Each run starts in the current directory with standard input
 * from INPUT and its output to /dev/null. Prints, for each program, the
 * median wall time from fork to wait, its ratio to the first program's, and
 * the mean CPU time and minor page faults of a run.
 *
 *   in_turn ROUNDS INPUT PROGRAM...
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { warm_up = 50 };

static int by_value(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

static double milliseconds(const struct timeval* t) { return (double)t->tv_sec * 1e3 + (double)t->tv_usec / 1e3; }

/* One run; its wall time in ms, or a negative value when it did not exit 0. */
static double run(const char* program, const char* input, struct rusage* usage) {
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child == 0) {
        const int in = open(input, O_RDONLY);
        const int out = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) {
            _exit(126);
        }
        execl(program, program, (char*)NULL);
        _exit(127);
    }
    int status = 0;
    if (child < 0 || wait4(child, &status, 0, usage) != child) {
        return -1;
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return (double)(end.tv_sec - start.tv_sec) * 1e3 + (double)(end.tv_nsec - start.tv_nsec) / 1e6;
}

int main(int argc, char** argv) {
    if (argc < 4 || atoi(argv[1]) <= 0) {
        fprintf(stderr, "usage: in_turn ROUNDS INPUT PROGRAM...\n");
        return 2;
    }
    const int rounds = atoi(argv[1]);
    const char* input = argv[2];
    const int programs = argc - 3;
    double* times = calloc((size_t)rounds * (size_t)programs, sizeof *times);
    double* cpu = calloc((size_t)programs, sizeof *cpu);
    double* faults = calloc((size_t)programs, sizeof *faults);
    if (times == NULL || cpu == NULL || faults == NULL) {
        return 1;
    }
    for (int round = -warm_up; round < rounds; ++round) {
        for (int turn = 0; turn < programs; ++turn) {
            const int p = (turn + round + warm_up) % programs;
            struct rusage usage;
            const double wall = run(argv[3 + p], input, &usage);
            if (wall < 0) {
                fprintf(stderr, "in_turn: %s failed\n", argv[3 + p]);
                return 1;
            }
            if (round >= 0) {
                times[(size_t)p * (size_t)rounds + (size_t)round] = wall;
                cpu[p] += milliseconds(&usage.ru_utime) + milliseconds(&usage.ru_stime);
                faults[p] += (double)usage.ru_minflt;
            }
        }
    }
    double first = 0;
    for (int p = 0; p < programs; ++p) {
        double* own = times + (size_t)p * (size_t)rounds;
        qsort(own, (size_t)rounds, sizeof *own, by_value);
        const double median = own[rounds / 2];
        if (p == 0) {
            first = median;
        }
        printf("  %-50s median %.3f ms  %.3fx  cpu %.3f ms  minor faults %.1f\n", argv[3 + p], median, median / first,
               cpu[p] / rounds, faults[p] / rounds);
    }
    return 0;
}
