/*
 * Builds lines of random words for feeding to a run as its input. Each call to next() puts
 * together one stream: an opening choice, perhaps some passes, then a fixed sequence of thirteen
 * words and a varied ending. The word_for_ methods choose between hand-picked edge cases and
 * random digits, and all their draws come from one seeded engine. In one build, the text therefore
 * depends on the seed and on how many streams were taken before it.
 */
#pragma once

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace qelini::testing {

// Answer streams for whole runs, made from a seed: a preset or custom passes
// (rejected ones included, with acceptance answers other than 0), plain and
// converted answers, wrapping timeouts, two-decimal edges, huge and tiny
// numbers, over-long words and bytes a terminal would not show. Every stream
// is complete: a run on it answers every question.
class AnswerStreams {
public:
    explicit AnswerStreams(unsigned seed) : random_(seed) {}

    // A preset stream has 1 + 13 = 14 words; a custom one with four passes has 1 + 4 * 6 + 13 =
    // 38. The first word goes in without add(), so the stream does not begin with a space.
    std::string next() {
        std::string stream;
        if (chance(3)) {
            stream += pick({"0", "1", "2"});
        } else {
            stream += pick({"c", "x", "7", "-", "\xff"});
            const int passes = 1 + static_cast<int>(random_() % 4);
            for (int pass = 1; pass <= passes; ++pass) {
                // The braces draw all six words, left to right, before the first is added. The
                // sixth is "1" on the last pass alone, which keeps the words in step with the
                // number of passes drawn.
                for (const std::string& word :
                     {word_for_number(), word_for_number(), word_for_bonus(), word_for_bonus(),
                      pick({"ok", "x", "1", "\x01"}), pass == passes ? "1" : pick({"0", "n", "2", "\x7f"})}) {
                    add(stream, word);
                }
            }
        }
        add(stream, word_for_number());
        add(stream, word_for_timeout());
        add(stream, word_for_number());
        add(stream, word_for_integer());
        for (int later = 0; later < 5; ++later) {
            add(stream, chance(2) ? pick({"0", "1"}) : word_for_number());
        }
        add(stream, word_for_integer());
        for (int later = 0; later < 3; ++later) {
            add(stream, chance(2) ? pick({"0", "1"}) : word_for_number());
        }
        // With the empty ending, the last word runs right up to the end of the input.
        return stream + pick({"\n", "", "\r\n", " \t"});
    }

private:
    static void add(std::string& stream, const std::string& word) {
        stream += ' ';
        stream += word;
    }

    // True about once in `one_in` draws; `one_in` must not be 0, as it is the divisor.
    bool chance(unsigned one_in) { return random_() % one_in == 0; }

    // Returns a copy, as the callers' lists are temporaries; an empty list would divide by zero.
    std::string pick(const std::vector<std::string>& words) { return words[random_() % words.size()]; }

    // Gives 1 to `most` digits, so `most` must be at least 1. Leading zeros are kept: "007" can
    // come out.
    std::string digits(int most) {
        std::string text;
        const int count = 1 + static_cast<int>(random_() % static_cast<unsigned>(most));
        for (int i = 0; i < count; ++i) {
            text += static_cast<char>('0' + random_() % 10);
        }
        return text;
    }

    std::string signed_digits(int most) {
        std::string text = chance(2) ? "-" : "";
        text += digits(most);
        return text;
    }

    std::string word_for_number() {
        switch (random_() % 6) {
            case 0: return digits(5);
            case 1: return pick({"yes", "1000ms", "50%", "1,5", "-7", "+3", "0.5", ".5", "1e3"});
            // Lengths run from 200 to 299, so they fall on both sides of 255.
            case 2: return std::string(200 + random_() % 100, 'w');  // cut to 255 when longer
            case 3:
                // The literal is split because a hex escape takes in all the hex digits after it:
                // "\x01b" would be the single byte 0x1b.
                return std::string(
                    "a\x01"
                    "b\x80\xfe");
            default: return digits(3);
        }
    }

    std::string word_for_integer() {
        switch (random_() % 4) {
            case 0: return pick({"0", "1", "2", "-1", "x", "0.9", "1x", "+5", "-0"});
            case 1: return signed_digits(12);  // wraps around
            // The limits of a signed 32-bit integer, the values just past them, and 2 to the 32nd.
            case 2: return pick({"2147483647", "2147483648", "-2147483648", "-2147483649", "4294967296"});
            default: return digits(2);
        }
    }

    std::string word_for_timeout() {
        switch (random_() % 4) {
            // Ten times 214748364 is 2147483640, which fits a signed 32-bit integer; ten times
            // 214748365 is 2147483650, which does not.
            case 0: return pick({"3", "2.5", "-3", "x", "0", "214748364", "214748365", "-214748365"});
            case 1: return signed_digits(15);
            case 2: return pick({"300000000", "429496729", "429496730", "2147483647", "-2147483648"});
            default: return digits(4);
        }
    }

    std::string word_for_bonus() {
        switch (random_() % 6) {
            case 0:
                return pick({"1.25",
                             "1.125",
                             "0.875",
                             "1.375",
                             "abc",
                             "1.999",
                             "0.996",
                             "1.005",
                             "1.995",
                             "2.995",
                             "1.5d1",
                             "inf",
                             "-0",
                             "1",
                             "0",
                             "1e999",
                             "-1e999",
                             "1e-400",
                             "1e308",
                             "1.7976931348623157e308",
                             "9007199254740993",
                             "9007199254740995",
                             "1000000000000001.25",
                             ".5",
                             "5.",
                             "+1.5",
                             "1,25",
                             "0.99999999999999994",
                             "1.0000000000000002",
                             "-1e20"});
            case 1: return digits(3) + "." + digits(4);
            // Exponents reach 999 either way, so the text can lie far above or below what a double
            // holds.
            case 2: {
                std::string text = signed_digits(20);
                text += 'e';
                return text + signed_digits(3);
            }
            case 3: {
                // Any finite double, through its shortest text.
                std::uniform_real_distribution<double> exponent(-30.0, 30.0);
                // Drawing the exponent evenly, not the value, makes small magnitudes as frequent
                // as large ones.
                const double value = (chance(2) ? -1.0 : 1.0) * std::pow(10.0, exponent(random_));
                return std::to_string(value);
            }
            case 4: return "1.00" + digits(2) + "5";
            // Two decimals before the final 5 make a tie: "12" and "34" give 12.345, halfway
            // between 12.34 and 12.35 as written.
            default: return digits(2) + "." + digits(2) + "5";
        }
    }

    // Adding, removing or reordering a draw changes what a given seed produces from there on.
    std::mt19937 random_;
};

}  // namespace qelini::testing
