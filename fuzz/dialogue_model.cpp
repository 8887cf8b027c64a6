/*
 * Predicts from the input bytes alone what a whole dialogue writes and reports, so that a run of
 * the program can be compared with it. predict asks the questions in order and takes each answer
 * from a Reader, whose RanOut exception ends the prediction where the input ends. Answers become
 * record values through integer_text or bonus_text, and conversion_note tells when a value is not
 * plainly what was typed. file_text and error_text then join the collected records and notes into
 * the expected bytes. Conversions work on decimal text, wide integers and regular expressions,
 * which keeps overflow and rounding explicit.
 */
#include "dialogue_model.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>

namespace qelini::model {
namespace {

// The set is spelled out so that no locale changes it. A zero byte is not in it and therefore
// counts as part of a word.
bool blank(char c) { return std::string_view(" \t\n\r\v\f").find(c) != std::string_view::npos; }

// Carries no data: predict has already stored the question being asked when skip_blanks throws
// this.
struct RanOut {};

// Reads the input as the console does: one character, or one word of which
// only the first 255 characters are kept.
class Reader {
public:
    // Keeps only a view, so the input must outlive the reader.
    explicit Reader(std::string_view input) : input_(input) {}

    // Takes one byte and leaves the rest of its word: for "12" the menu gets 1 and the next
    // question reads 2. The index is in range because skip_blanks throws at the end of the input.
    char choice() {
        skip_blanks();
        return input_[at_++];
    }
    // The rest of the word after a choice, at most 255 characters, left unread.
    std::string rest() const {
        std::size_t end = at_;
        while (end < input_.size() && end - at_ < 255 && !blank(input_[end])) {
            ++end;
        }
        return std::string(input_.substr(at_, end - at_));
    }
    // Consumes the word to its end even when it is cut: 300 bytes return 255 characters and set
    // typed to 300, and the next read starts after all 300.
    std::string word(std::size_t& typed) {
        skip_blanks();
        const std::size_t start = at_;
        while (at_ < input_.size() && !blank(input_[at_])) {
            ++at_;
        }
        typed = at_ - start;
        return std::string(input_.substr(start, typed < 255 ? typed : 255));
    }

private:
    void skip_blanks() {
        while (at_ < input_.size() && blank(input_[at_])) {
            ++at_;
        }
        // Only blanks, or nothing, were left. A word that ends with the last byte of the input is
        // still a full answer.
        if (at_ == input_.size()) {
            throw RanOut{};
        }
    }
    std::string_view input_;
    std::size_t at_ = 0;
};

// The word's decimal prefix modulo 2^32.
std::uint32_t wrapped_prefix(std::string_view word) {
    std::size_t i = 0;
    while (i < word.size() && blank(word[i])) {
        ++i;
    }
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
        negative = word[i++] == '-';
    }
    std::uint64_t value = 0;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
        // Reducing at each digit keeps value below 2^32, so the next multiplication fits in 64
        // bits however long the word is.
        value = (value * 10 + static_cast<std::uint64_t>(word[i] - '0')) % 4294967296ULL;
    }
    // "-7" becomes 4294967289; the outer remainder brings "-0" back from 2^32 to 0.
    return static_cast<std::uint32_t>(negative ? (4294967296ULL - value) % 4294967296ULL : value);
}

// Reads the 32 bits as two's complement: 2147483648 becomes -2147483648, and 2147483647 stays as
// it is.
std::int64_t as_signed(std::uint32_t value) {
    return value >= 2147483648U ? static_cast<std::int64_t>(value) - 4294967296LL : value;
}

double prefix_value(std::string_view word) {
    // An exponent counts only with digits after its letter, so "3e" is read as 3. A lone "." does
    // not match and gives 0.
    static const std::regex number(R"(^[ \t\n\r\v\f]*([+-]?([0-9]+\.?[0-9]*|\.[0-9]+))([eEdD][+-]?[0-9]+)?)");
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_search(word.begin(), word.end(), match, number)) {
        return 0.0;
    }
    std::string text = match[1].str();
    if (match[3].matched) {
        // strtod knows no d exponent, so the letter is replaced: "1.5d1" is passed on as "1.5e1"
        // and gives 15. As only matched text reaches strtod, "0x10" is 0 and "inf" is no number.
        text += 'e' + match[3].str().substr(1);
    }
    return std::strtod(text.c_str(), nullptr);
}

// Adds one unit at digit `index` of a decimal digit string, carrying; may
// grow the string in front. Returns how many digits were added in front.
int add_unit(std::string& digits, std::size_t index) {
    // The test comes before the decrement, so the unsigned index stops after digit 0. "199" at
    // index 2 becomes "200" and returns 0; "999" becomes "1000" and returns 1, by which the caller
    // must move its decimal point.
    for (std::size_t i = index + 1; i-- > 0;) {
        if (digits[i] < '9') {
            ++digits[i];
            return 0;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return 1;
}

// Two decimals, rounded half up first to 17 significant digits of the exact
// value, then to hundredths.
std::string two_decimals(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    char exact[1500];
    // No double needs more than 1074 decimals, so this text is exact. The largest has 309 integer
    // digits, which with the point, 1100 decimals and the terminator still fits the buffer.
    std::snprintf(exact, sizeof exact, "%.1100f", std::fabs(value));
    std::string text = exact;
    const std::size_t point = text.find('.');
    std::string digits = text.substr(0, point) + text.substr(point + 1);
    std::size_t integer_digits = point;

    const std::size_t first = digits.find_first_not_of('0');
    if (first != std::string::npos && first + 17 < digits.size()) {
        // The first rounding can decide the second. The double nearest 1.115 is
        // 1.11499999999999999112, whose eighteenth digit is 9; it becomes 1.1150000000000000 and
        // then 1.12, where a single rounding would give 1.11.
        const bool up = digits[first + 17] >= '5';
        for (std::size_t i = first + 17; i < digits.size(); ++i) {
            digits[i] = '0';
        }
        if (up) {
            integer_digits += static_cast<std::size_t>(add_unit(digits, first + 16));
        }
    }
    // Hundredths are digit integer_digits + 1.
    const bool up = digits[integer_digits + 2] >= '5';
    digits.resize(integer_digits + 2);
    if (up) {
        // For 9.999 the digits "999" become "1000" and integer_digits grows to 2, which gives
        // 10.00.
        integer_digits += static_cast<std::size_t>(add_unit(digits, integer_digits + 1));
    }
    std::string whole = digits.substr(0, integer_digits);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    if (whole.empty()) {
        whole = "0";
    }
    // signbit rather than a comparison with zero keeps the sign of results that round to zero:
    // -0.004 gives "-0.00".
    return (std::signbit(value) ? "-" : "") + whole + "." + digits.substr(integer_digits, 2);
}

// Between double quotes, with quote and backslash escaped and every byte
// outside printable ASCII as \xHH.
std::string quoted(const std::string& text) {
    std::string shown = "\"";
    for (const char c : text) {
        // Going through unsigned char keeps bytes from 128 up positive; a negative value would
        // print as eight hex digits.
        const int byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            shown += std::string("\\") + c;
        } else if (byte < 32 || byte >= 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            shown += hex;
        } else {
            shown += c;
        }
    }
    return shown + "\"";
}

// The integer the word begins with, exactly, as decimal text.
std::string exact_integer(const std::string& word) {
    static const std::regex integer(R"(^([+-]?)0*([0-9]*))");
    std::smatch match;
    // Each part of the pattern may be empty, so the search cannot fail. Leading zeros stay out of
    // the digits: "-007" gives "-7", while "-0" and "abc" leave none. Working on text puts no
    // limit on the length.
    std::regex_search(word, match, integer);
    const std::string digits = match[2].str();
    // A sign followed by no digit at all is no number.
    if (digits.empty()) {
        return "0";
    }
    return (match[1].str() == "-" ? "-" : "") + digits;
}

// The fewest digits of printf's `style` (f or e) that read back as `value`.
std::string fewest(double value, char style) {
    char text[1500];
    const char format[] = {'%', '.', '*', style, '\0'};
    // The first precision that reads back equal is the shortest; the bound ends the loop if none
    // does.
    for (int precision = 0;; ++precision) {
        std::snprintf(text, sizeof text, format, precision, value);
        if (std::strtod(text, nullptr) == value || precision > 1100) {
            return text;
        }
    }
}

// The shorter of the two, fixed notation on a tie.
std::string shortest(double value) {
    if (!std::isfinite(value)) {
        // An exponent such as that of "1e999" overflows strtod to infinity, so this case can come
        // from a typed answer.
        return value < 0 ? "-inf" : std::isnan(value) ? "nan" : "inf";
    }
    const std::string fixed = fewest(value, 'f');
    const std::string exponent = fewest(value, 'e');
    // 1000000 is shown as "1e+06", which is shorter, but 15 stays "15" because "1.5e+01" is
    // longer.
    return exponent.size() < fixed.size() ? exponent : fixed;
}

// The note for a converted answer, or "" when it is the number typed.
std::string conversion_note(const std::string& key, const std::string& word, int kind, const std::string& written) {
    std::string read_as;
    bool whole = false;
    bool exact = true;
    // A bonus is written one less than typed, so its text is not compared with the answer; only
    // characters outside the number cause a note, as in "1.25x".
    if (kind == 3) {
        static const std::regex real(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eEdD][+-]?[0-9]+)?)");
        whole = std::regex_match(word, real);
        read_as = shortest(prefix_value(word));
    } else {
        static const std::regex integer(R"([+-]?[0-9]+)");
        whole = std::regex_match(word, integer);
        read_as = exact_integer(word);
        // Appending a zero multiplies by ten without overflow, so a written value that wrapped at
        // 32 bits differs from it and is noted. Zero is left out, as "00" would never match.
        const std::string expected = kind == 2 && read_as != "0" ? read_as + "0" : read_as;
        exact = expected == written;
    }
    if (whole && exact) {
        return "";
    }
    return "qelini: the answer to " + key + ", " + quoted(word) + ", is read as " + read_as + "; " + written +
           " is written\n";
}

}  // namespace

std::string integer_text(std::string_view word, bool tenfold) {
    std::uint32_t value = wrapped_prefix(word);
    if (tenfold) {
        // The product is formed in 64 bits and wrapped again before the sign is applied:
        // "429496730" gives 4294967300, which is written as 4.
        value = static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) * 10 % 4294967296ULL);
    }
    return std::to_string(as_signed(value));
}

// "1.25" gives "0.25", and a word with no number counts as 0 and gives "-1.00".
std::string bonus_text(std::string_view word) { return two_decimals(prefix_value(word) - 1.0); }

Prediction predict(std::string_view input) {
    Prediction p;
    Reader reader(input);
    // Must run before the answer is read, so that a RanOut leaves the unanswered question in the
    // prediction.
    auto at = [&p](const char* question, const char* prompt) {
        p.last_question = question;
        p.last_prompt = prompt;
    };
    // One question that writes its record; returns the word as kept.
    auto answer = [&](const char* key, const char* prompt, int encoding) {
        at(key, prompt);
        std::size_t typed = 0;
        const std::string word = reader.word(typed);
        // Exactly 255 bytes pass without a note. This note comes before any conversion note on the
        // same answer, and error_text keeps that order.
        if (typed > 255) {
            p.notes.push_back("qelini: the answer to " + std::string(key) + " was " + std::to_string(typed) +
                              " bytes long; only its first 255 are written\n");
        }
        const std::string value = encoding == 0 ? word : encoding == 3 ? bonus_text(word) : integer_text(word, encoding == 2);
        p.records.push_back({key, value});
        if (encoding != 0) {
            if (std::string note = conversion_note(key, word, encoding, value); !note.empty()) {
                p.notes.push_back(note);
            }
        }
        return word;
    };
    // The encodings that answer takes and, when not 0, hands to conversion_note, which tests for 2
    // and 3 by number. This typed is separate from the byte count of that name inside answer.
    constexpr int typed = 0, integer = 1, tenfold = 2, bonus = 3;
    try {
        at("menu", "Choose (0-2) or any other key to enter in your own values: ");
        // A single character answers; the rest of its word, if any, answers the next question.
        auto single = [&](const char* question, char taken, const char* next) {
            const std::string rest = reader.rest();
            if (!rest.empty()) {
                const std::string character = quoted(std::string(1, taken));
                // quoted escapes the character, and substr then drops only the surrounding quotes,
                // so a typed double quote is shown as \" here.
                p.notes.push_back("qelini: the answer to " + std::string(question) + ", " +
                                  quoted(std::string(1, taken) + rest) + ", is read as " +
                                  character.substr(1, character.size() - 2) + "; the rest, " + quoted(rest) +
                                  ", answers the next question (" + next + ")\n");
            }
        };
        const char choice = reader.choice();
        const bool preset = choice == '0' || choice == '1' || choice == '2';
        single("the game-mode menu", choice, preset ? "lagpeak" : "pingmax");
        if (preset) {
            p.records.push_back({"gamemode", std::string(1, choice)});
        } else {
            // Records of a refused round are not taken back: each further round appends its four
            // after them.
            for (;;) {
                answer("pingmax", "receive lag adjustments (Example 1000) : ", typed);
                answer("pingmin", "one of them gets lag adjustment against the other? (example 100): ", typed);
                answer("laghelp_str", "HPB to achieve? ", bonus);
                answer("laghelp_rst", "HPB to achieve? ", bonus);
                at("pause", "\nType a key and hit enter (stupid C++ hehe) : ");
                std::size_t ignored = 0;
                // Read only to move past it: the pause leaves no record, and an overlong word here
                // gets no note.
                reader.word(ignored);
                at("acceptance", "\nAre you satisfied with this?  1 is Yes, 0 is Try Again : ");
                const char accept = reader.choice();
                single("the acceptance question", accept, accept == '1' ? "lagpeak" : "pingmax");
                if (accept == '1') {
                    break;
                }
            }
        }
        answer("lagpeak", "sickness? (Example 1000) : ", typed);
        answer("lagtimeout", "(Example 3) : ", tenfold);
        answer("lagbare", "(Example 60) : ", typed);
        // Tested after wrapping to 32 bits, so "2" and "-1" count as yes and "4294967296" as no.
        // The result changes the next two prompts but not the keys or encodings of their records.
        const bool removal = as_signed(wrapped_prefix(answer("qelsickremove", "\nChoose 1 or 0 : ", integer))) != 0;
        answer("lagpent", removal ? "action once they unfreeze? (Example 4) : " : "sick players to have? (Example 10) : ",
               typed);
        answer("lagsick", removal ? "wears off?\n(Try 1 second) : " : "wears off?\n(Example, 5 seconds) : ", typed);
        answer("qelmanageobservers", "Press 1 to use this feature, 0 to disable it : ", typed);
        answer("laginvisible", "unobtrusive.  This one is recommended.Choose 0 of 1 : ", typed);
        answer("lagverbose", "Enter 1 to turn on verbose messaging : ", integer);
        answer("lagslag", "they get lag sickness?  Enter 1 if you say yes : ", typed);
        answer("lagsuicide", "a wall, for example), should they get lag sickness?\nEnter 1 if you say yes : ", typed);
        answer("noqelhelp", "Type 1 to prevent them from menu : ", typed);
        at("", "This concludes the QEL.INI file creation process.\n");
    } catch (const RanOut&) {
        // Records and notes gathered before the throw stay in the prediction.
        p.input_ran_out = true;
        p.status = 1;
        p.last_prompt += "\n";
    }
    return p;
}

std::string file_text(const std::vector<Record>& records) {
    std::string text;
    for (const auto& record : records) {
        // Records go out in the order they were added, and repeated keys are all kept.
        text += record.key + " " + record.value + "\n";
    }
    return text;
}

std::string error_text(const Prediction& prediction, const std::string& read_error) {
    std::string text;
    for (const auto& note : prediction.notes) {
        text += note;
    }
    // read_error appears only inside this message; if the dialogue was completed it is ignored.
    if (prediction.input_ran_out) {
        text += "qelini: input ended before the dialogue was complete" +
                (read_error.empty() ? std::string() : " (" + read_error + ")") +
                "; qel.ini holds only the answers given so far\n";
    }
    return text;
}

}  // namespace qelini::model
