// The program's number formats and decimal-prefix readers against the C
// library's snprintf and strtod/strtol on the same values.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "numbers/decimal_prefix.hpp"
#include "numbers/preview_number.hpp"
#include "numbers/two_decimals.hpp"

namespace {

// Values as the preview shows them: delta pings, angles, sines, adjustments.
const std::vector<double>& preview_values() {
    // Built on the first call and handed out by reference. That call comes from inside a timed
    // loop, so its cost falls in one iteration; later calls pay only for the check that the list
    // exists.
    static const std::vector<double> values = {0.0,
                                               100.0,
                                               0.15707963705062866,
                                               0.15643446504023087,
                                               1.0391086162600578,
                                               900.0,
                                               1.4137167334556579,
                                               0.98768834059513777,
                                               1.2469220851487844,
                                               1e6,
                                               1000005.0,
                                               0.000015};
    return values;
}

// Bonuses as the settings file holds them.
const std::vector<double>& bonus_values() {
    // 0.125, -0.125 and 0.375 are exact in binary, so they lie halfway between two hundredths and
    // exercise the tie rule. 0.999 carries into the integer part, and -0.004 rounds to zero from
    // below.
    static const std::vector<double> values = {0.25, -1.0, 0.999, 0.125, -0.125, 14.0, 0.375, 123.456, -0.004, 2.5};
    return values;
}

// The integer and floating readers share this list, so each also meets words that are not wholly
// its own kind: strtol takes 1 from "1.25", strtod stops at the d of "1.5d1", and both give 0 for
// "abc".
const std::vector<std::string>& number_words() {
    static const std::vector<std::string> words = {"1000",       "1.25", "3",   "60",     "0.875",  "1.5d1",
                                                   "2147483648", "-7",   "abc", "1000ms", "0.0001", "12345.6789"};
    return words;
}

void preview_number_format(benchmark::State& state) {
    for (auto _ : state) {
        for (const double value : preview_values()) {
            // DoNotOptimize makes the result count as used; without it the compiler could drop a
            // call whose value goes nowhere. One iteration covers the whole list, so the reported
            // time is for twelve values, not one.
            benchmark::DoNotOptimize(qelini::preview_number(value));
        }
    }
}
BENCHMARK(preview_number_format);

void snprintf_g_format(benchmark::State& state) {
    char text[64];
    for (auto _ : state) {
        for (const double value : preview_values()) {
            benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%g", value));
            // Copying into a string puts the cost of an owned result into the measured time,
            // beside that of the formatting.
            benchmark::DoNotOptimize(std::string(text));
        }
    }
}
BENCHMARK(snprintf_g_format);

void two_decimals_format(benchmark::State& state) {
    for (auto _ : state) {
        for (const double value : bonus_values()) {
            benchmark::DoNotOptimize(qelini::two_decimals(value));
        }
    }
}
BENCHMARK(two_decimals_format);

void snprintf_2f_format(benchmark::State& state) {
    // Ample for this list, whose longest result is "123.46"; %0.2f of a very large double would be
    // cut off here.
    char text[64];
    for (auto _ : state) {
        for (const double value : bonus_values()) {
            benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%0.2f", value));
            benchmark::DoNotOptimize(std::string(text));
        }
    }
}
BENCHMARK(snprintf_2f_format);

void floating_prefix_read(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& word : number_words()) {
            benchmark::DoNotOptimize(qelini::floating_prefix(word));
        }
    }
}
BENCHMARK(floating_prefix_read);

void strtod_read(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& word : number_words()) {
            benchmark::DoNotOptimize(std::strtod(word.c_str(), nullptr));
        }
    }
}
BENCHMARK(strtod_read);

void integer_prefix_read(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& word : number_words()) {
            // Fractions and "abc" stay in the list here, so the time includes stopping at a
            // character that is no digit.
            benchmark::DoNotOptimize(qelini::integer_prefix(word));
        }
    }
}
BENCHMARK(integer_prefix_read);

void strtol_read(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& word : number_words()) {
            // "2147483648" is one more than a signed 32-bit integer holds; where long has 64 bits,
            // strtol returns it unclamped.
            benchmark::DoNotOptimize(std::strtol(word.c_str(), nullptr, 10));
        }
    }
}
BENCHMARK(strtol_read);

}  // namespace
