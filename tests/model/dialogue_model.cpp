#include "dialogue_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <unordered_map>
#include <vector>

namespace qelini::model {
namespace {

bool blank(char c) { return std::string_view(" \t\n\r\v\f").find(c) != std::string_view::npos; }

struct RanOut {};

// Input no admin's answers could be: the dialogue stops where it is seen,
// for the reason given.
struct Stopped {
    std::string reason;
    std::size_t nul_byte = 0;  // from 1, when a NUL byte stopped it
};

// What an answer word keeps, how much more of one word is skipped, and how
// many blanks in a row a question waits through.
constexpr std::size_t kept = 255;
constexpr std::size_t skipped_at_most = 65536;
constexpr std::size_t blanks_at_most = 65536;

// Reads the input as the console does: one character, or one word of which
// only the first 255 characters are kept. Reaching a NUL byte, a word that
// goes on past what is kept and skipped, or more blanks before an answer
// than a question waits through, stops the dialogue; bytes beyond the one
// being read count for nothing.
class Reader {
public:
    explicit Reader(std::string_view input) : input_(input) {}

    char choice() {
        skip_blanks();
        return input_[at_++];
    }
    // The rest of the word after a choice, at most 255 characters, left unread.
    std::string rest() const {
        std::size_t end = at_;
        while (end < input_.size() && end - at_ < kept && !blank(input_[end])) {
            ++end;
        }
        return std::string(input_.substr(at_, end - at_));
    }
    std::string word(std::size_t& typed) {
        skip_blanks();
        const std::size_t start = at_;
        while (at_ < input_.size() && !blank(input_[at_])) {
            stop_at_nul();
            if (at_ - start == kept + skipped_at_most) {
                throw Stopped{"the answer that begins at byte " + std::to_string(start + 1) +
                              " of standard input goes on for more than 65536 bytes after its first 255, "
                              "which no answer does"};
            }
            ++at_;
        }
        typed = at_ - start;
        return std::string(input_.substr(start, typed < kept ? typed : kept));
    }
    // How many bytes were read so far.
    std::size_t read_so_far() const { return at_; }
    // Everything after the last character read.
    std::string_view unread() const { return input_.substr(at_); }

private:
    void skip_blanks() {
        const std::size_t start = at_;
        while (at_ < input_.size() && blank(input_[at_])) {
            if (at_ - start == blanks_at_most) {
                throw Stopped{"the blank bytes that begin at byte " + std::to_string(start + 1) +
                              " of standard input go on for more than 65536 bytes while a question waits for its "
                              "answer, which no admin types"};
            }
            ++at_;
        }
        if (at_ == input_.size()) {
            throw RanOut{};
        }
        stop_at_nul();
    }
    void stop_at_nul() const {
        if (input_[at_] == '\0') {
            throw Stopped{
                "standard input holds a NUL byte at byte " + std::to_string(at_ + 1) + ", which no answer holds",
                at_ + 1};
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
        value = (value * 10 + static_cast<std::uint64_t>(word[i] - '0')) % 4294967296ULL;
    }
    return static_cast<std::uint32_t>(negative ? (4294967296ULL - value) % 4294967296ULL : value);
}

std::int64_t as_signed(std::uint32_t value) {
    return value >= 2147483648U ? static_cast<std::int64_t>(value) - 4294967296LL : value;
}

// The regular expressions are slow; fuzz inputs repeat their words, so each
// word's result is kept (a bounded memo, emptied when full).
template <typename Value, typename Compute>
Value remembered(std::unordered_map<std::string, Value>& memo, std::string_view word, Compute compute) {
    if (const auto found = memo.find(std::string(word)); found != memo.end()) {
        return found->second;
    }
    if (memo.size() > 4096) {
        memo.clear();
    }
    const Value value = compute(word);
    memo.emplace(std::string(word), value);
    return value;
}

double prefix_value_uncached(std::string_view word) {
    static const std::regex number(R"(^[ \t\n\r\v\f]*([+-]?([0-9]+\.?[0-9]*|\.[0-9]+))([eEdD][+-]?[0-9]+)?)");
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_search(word.begin(), word.end(), match, number)) {
        return 0.0;
    }
    std::string text = match[1].str();
    if (match[3].matched) {
        text += 'e' + match[3].str().substr(1);
    }
    return std::strtod(text.c_str(), nullptr);
}

double prefix_value(std::string_view word) {
    static std::unordered_map<std::string, double> memo;
    return remembered(memo, word, prefix_value_uncached);
}

bool is_real(std::string_view word) {
    static const std::regex real(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eEdD][+-]?[0-9]+)?)");
    static std::unordered_map<std::string, bool> memo;
    return remembered(memo, word, [](std::string_view w) { return std::regex_match(w.begin(), w.end(), real); });
}

bool is_integer(std::string_view word) {
    static const std::regex integer(R"([+-]?[0-9]+)");
    static std::unordered_map<std::string, bool> memo;
    return remembered(memo, word, [](std::string_view w) { return std::regex_match(w.begin(), w.end(), integer); });
}

// Adds one unit at digit `index` of a decimal digit string, carrying; may
// grow the string in front. Returns how many digits were added in front.
int add_unit(std::string& digits, std::size_t index) {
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
    // The value's first 41 significant digits, of which the first 18 are
    // exact unless printf's rounding at the 41st carried up through nines
    // (seen as zeros): then the whole exact expansion is taken.
    char text[1500];
    std::snprintf(text, sizeof text, "%.40e", std::fabs(value));
    const std::string significant = std::string(1, text[0]) + std::string(text + 2, 40);
    const int exponent = std::atoi(std::strchr(text, 'e') + 1);
    std::string digits;
    std::size_t integer_digits = 0;
    if (value != 0 && significant.find_first_not_of('0', 18) == std::string::npos) {
        std::snprintf(text, sizeof text, "%.1100f", std::fabs(value));
        const std::string exact = text;
        const std::size_t point = exact.find('.');
        digits = exact.substr(0, point) + exact.substr(point + 1);
        integer_digits = point;
    } else if (exponent >= 0) {
        const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
        digits = significant + std::string(whole + 3 > significant.size() ? whole + 3 - significant.size() : 0, '0');
        integer_digits = whole;
    } else {
        digits = "0" + std::string(static_cast<std::size_t>(-exponent - 1), '0') + significant;
        integer_digits = 1;
    }

    const std::size_t first = digits.find_first_not_of('0');
    if (first != std::string::npos && first + 17 < digits.size()) {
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
        integer_digits += static_cast<std::size_t>(add_unit(digits, integer_digits + 1));
    }
    std::string whole = digits.substr(0, integer_digits);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    if (whole.empty()) {
        whole = "0";
    }
    return (std::signbit(value) ? "-" : "") + whole + "." + digits.substr(integer_digits, 2);
}

// Between double quotes, with quote and backslash escaped and every byte
// outside printable ASCII as \xHH.
std::string quoted(const std::string& text) {
    std::string shown = "\"";
    for (const char c : text) {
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
    std::regex_search(word, match, integer);
    const std::string digits = match[2].str();
    // A sign followed by no digit at all is no number.
    if (digits.empty()) {
        return "0";
    }
    return (match[1].str() == "-" ? "-" : "") + digits;
}

// The fewest digits of printf's `style` (f or e) that read back as `value`.
// More digits never stop reading back, so the least precision is found by
// halving the range.
std::string fewest(double value, char style) {
    char text[1500];
    const char format[] = {'%', '.', '*', style, '\0'};
    auto reads_back = [&](int precision) {
        std::snprintf(text, sizeof text, format, precision, value);
        return std::strtod(text, nullptr) == value;
    };
    int low = 0;
    int high = 1100;  // every double reads back from this many decimals
    while (low < high) {
        const int middle = (low + high) / 2;
        if (reads_back(middle)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    reads_back(low);
    return text;
}

// The shorter of the two, fixed notation on a tie.
std::string shortest(double value) {
    if (!std::isfinite(value)) {
        return value < 0 ? "-inf" : std::isnan(value) ? "nan" : "inf";
    }
    const std::string fixed = fewest(value, 'f');
    const std::string exponent = fewest(value, 'e');
    return exponent.size() < fixed.size() ? exponent : fixed;
}

// The preview's number format, from its rule: the value's 17 significant
// digits (printf %.16e), rounded at the sixth half away from zero, then %g's
// choice of notation for precision 6, trailing zeros dropped, and an
// exponent of a sign and three digits.
std::string preview_text(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.16e", std::fabs(value));
    std::string digits = std::string(1, text[0]) + std::string(text + 2, 16);
    int exponent = std::atoi(std::strchr(text, 'e') + 1);
    const bool up = digits[6] >= '5';
    digits.resize(6);
    if (up && add_unit(digits, 5) == 1) {
        digits.resize(6);
        ++exponent;
    }
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    if (zero) {
        exponent = 0;
    }
    auto stripped = [](std::string number) {
        if (number.find('.') != std::string::npos) {
            number.erase(number.find_last_not_of('0') + 1);
            if (number.back() == '.') {
                number.pop_back();
            }
        }
        return number;
    };
    std::string shown;
    if (exponent < -4 || exponent >= 6) {
        char tail[16];
        std::snprintf(tail, sizeof tail, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
        shown = stripped(digits.substr(0, 1) + "." + digits.substr(1)) + tail;
    } else if (exponent >= 0) {
        shown = stripped(digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
                         digits.substr(static_cast<std::size_t>(exponent) + 1));
    } else {
        shown = stripped("0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits);
    }
    return (std::signbit(value) && !zero ? "-" : "") + shown;
}

// A double as single precision, rounded to nearest: through its exact
// decimal form and strtof, which rounds correctly and saturates to infinity
// only where rounding does.
float as_single(double value) {
    if (std::fabs(value) <= 3.4028234663852886e38) {
        return static_cast<float>(value);  // in range: the conversion rounds to nearest
    }
    char exact[1500];
    std::snprintf(exact, sizeof exact, "%.1100f", value);
    return std::strtof(exact, nullptr);
}

// The quarter turn, in single precision from the single-precision pi.
const float quarter_turn = 3.14159274F * 0.5F;

// One preview table for `bonus` and the maximum delta ping `maximum`.
std::string preview_table(float bonus, std::int64_t maximum) {
    std::string table = "PI/2 (90 degrees) is equal to " + preview_text(quarter_turn) + "\n";
    if (maximum <= 0) {
        return table;
    }
    // The implementer's choice for maxima below 10: steps of 1.
    const double step = maximum / 10 > 0 ? static_cast<double>(maximum / 10) : 1.0;
    const double last = static_cast<double>(maximum);
    for (double delta = 0.0; delta < last; delta += step) {
        const double angle = delta / last * static_cast<double>(quarter_turn);
        const double sine = std::sin(angle);
        const double adjustment = static_cast<double>(bonus) * sine + 1.0;
        table += "Delta Ping is " + preview_text(delta) + " - X is " + preview_text(angle) + " - Sin(x) is " +
                 preview_text(sine) + " - Adjustment is " + preview_text(adjustment) + "\n";
    }
    return table;
}

// The decimal prefix in 32 bits, or ten times it.
std::string integer_text(std::string_view word, bool tenfold) {
    std::uint32_t value = wrapped_prefix(word);
    if (tenfold) {
        value = static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) * 10 % 4294967296ULL);
    }
    return std::to_string(as_signed(value));
}

// The real prefix minus 1, in two decimals.
std::string bonus_text(std::string_view word) { return two_decimals(prefix_value(word) - 1.0); }

// What the question of an answer written as typed asks for: "1 or 0", "a
// number", or "" (nothing).
std::string asked_for(const std::string& key) {
    static const std::regex flag("qelmanageobservers|laginvisible|lagslag|lagsuicide|noqelhelp");
    static const std::regex amount("pingmax|pingmin|lagpeak|lagbare|lagpent|lagsick");
    return std::regex_match(key, flag) ? "1 or 0" : std::regex_match(key, amount) ? "a number" : "";
}

// The note for an answer written as typed that is not what its question
// asks for, or "".
std::string as_typed_note(const std::string& key, const std::string& word) {
    static const std::regex number(R"([+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+))");
    static std::unordered_map<std::string, bool> memo;
    const std::string asked = asked_for(key);
    const bool fits =
        asked == "1 or 0" ? word == "1" || word == "0"
        : asked == "a number"
            ? remembered(memo, word, [](std::string_view w) { return std::regex_match(w.begin(), w.end(), number); })
            : true;
    return fits ? ""
                : "qelini: the answer to " + key + ", " + quoted(word) +
                      ", is written as typed; the question asks for " + asked + "\n";
}

// The note for the words after the last answer, or "". Of a file the
// program counts the words in the first MiB; of a pipe only in what it has
// read, so it cannot know that nothing follows. The first word is quoted up
// to 255 bytes, said to be cut when longer, and perhaps cut when it runs to
// the end of what a pipe brought.
std::string left_over_note(std::string_view rest, Rest kind) {
    constexpr std::size_t looked_at = 1 << 20;
    const bool whole = kind == Rest::file && rest.size() <= looked_at;
    const std::string_view counted = rest.substr(0, looked_at);
    std::size_t words = 0;
    std::string first;
    for (std::size_t at = 0; at < counted.size();) {
        const std::size_t start = at;
        while (at < counted.size() && !blank(counted[at])) {
            ++at;
        }
        if (at > start && words++ == 0) {
            std::size_t end = start;
            while (end < rest.size() && !blank(rest[end])) {
                ++end;
            }
            first = quoted(std::string(rest.substr(start, std::min<std::size_t>(end - start, 255))));
            if (end - start > 255) {
                first += " (cut to its first 255 bytes)";
            } else if (kind == Rest::read_only && end == rest.size()) {
                first += " (perhaps cut: the input after it was not read)";
            }
        }
        ++at;
    }
    if (words == 0) {
        // Beyond a MiB of blanks nothing is looked at.
        return rest.size() > looked_at ? "qelini: at least 1 MiB of blanks follow the last answer, and the input "
                                         "goes on after them; what comes next was not looked at, and no question "
                                         "read it\n"
                                       : "";
    }
    if (whole && words == 1) {
        return "qelini: 1 word is left over after the last answer: " + first + "; no question read it\n";
    }
    return "qelini: " + std::string(whole ? "" : "at least ") + std::to_string(words) +
           (words == 1 ? " word is" : " words are") + " left over after the last answer, the first " + first +
           "; no question read them\n";
}

// The number a decimal text stands for, as its sign, its significant
// digits and the power of ten after the first: texts of one number give the
// same key ("?" and the text for no number).
std::string number_key(const std::string& text) {
    static const std::regex form("([+-]?)([0-9]*)\\.?([0-9]*)(?:[eEdD]([+-]?)([0-9]+))?");
    std::smatch parts;
    if (!std::regex_match(text, parts, form) || parts[2].length() + parts[3].length() == 0) {
        return "?" + text;
    }
    std::string digits = parts[2].str() + parts[3].str();
    long long exponent = 0;
    for (const char c : parts[5].str()) {
        exponent = std::min(exponent * 10 + (c - '0'), 1000000000000LL);
    }
    exponent = (parts[4].str() == "-" ? -exponent : exponent) + static_cast<long long>(parts[2].length());
    while (!digits.empty() && digits.front() == '0') {
        digits.erase(0, 1);
        --exponent;
    }
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
    }
    if (digits.empty()) {
        return "0";
    }
    return std::string(parts[1].str() == "-" ? "-" : "+") + digits + "e" + std::to_string(exponent);
}

// Whether `written` is `typed` less 1 to two decimals: the exact difference
// typed - 1 - written, summed place by place, is half a hundredth at most
// either way. A number beyond the places summed is never that.
bool less_one_to_two_decimals(const std::string& typed, const std::string& written) {
    constexpr long long low = -1200;
    constexpr long long high = 1200;
    std::vector<long long> place(static_cast<std::size_t>(high - low), 0);
    auto add = [&](const std::string& text, int sign) {
        const std::string key = number_key(text);
        if (key[0] == '?') {
            return false;
        }
        if (key == "0") {
            return true;
        }
        const int signed_by = key[0] == '-' ? -sign : sign;
        const std::size_t e = key.find('e');
        const std::string digits = key.substr(1, e - 1);
        const long long exponent = std::stoll(key.substr(e + 1));
        for (std::size_t i = 0; i < digits.size(); ++i) {
            const long long power = exponent - 1 - static_cast<long long>(i);
            if (power < low || power >= high) {
                return false;
            }
            place[static_cast<std::size_t>(power - low)] += signed_by * (digits[i] - '0');
        }
        return true;
    };
    if (!add(typed, 1) || !add("1", -1) || !add(written, -1)) {
        return false;
    }
    long long carry = 0;
    for (long long& digit : place) {
        const long long sum = digit + carry;
        carry = sum >= 0 ? sum / 10 : -((9 - sum) / 10);
        digit = sum - 10 * carry;
    }
    if (carry < 0) {
        // A negative difference, as ten to the number of places less its
        // magnitude: the magnitude's digits are its complement.
        bool lowest = true;
        for (long long& digit : place) {
            if (lowest && digit != 0) {
                digit = 10 - digit;
                lowest = false;
            } else if (!lowest) {
                digit = 9 - digit;
            }
        }
    }
    auto at = [&](long long power) { return place[static_cast<std::size_t>(power - low)]; };
    for (long long power = -2; power < high; ++power) {
        if (at(power) != 0) {
            return false;
        }
    }
    if (at(-3) != 5) {
        return at(-3) < 5;
    }
    for (long long power = low; power < -3; ++power) {
        if (at(power) != 0) {
            return false;
        }
    }
    return true;
}

// The note for a converted answer, or "" when it is the number typed.
std::string conversion_note(const std::string& key, const std::string& word, Encoding encoding,
                            const std::string& written) {
    std::string read_as;
    bool whole = false;
    bool exact = true;
    if (encoding == Encoding::bonus) {
        // Too large a number reads as infinite, and one with more digits
        // than a double holds, or too small for one, as another number:
        // unless the double is exactly what was typed, or its shortest text
        // is, it is no number typed.
        const double value = prefix_value(word);
        whole = is_real(word) && std::isfinite(value);
        if (whole) {
            std::vector<char> exact(1024);
            std::snprintf(exact.data(), exact.size(), "%.780e", value);
            const std::string typed = number_key(word);
            whole = typed == number_key(shortest(value)) || typed == number_key(exact.data());
        }
        // Read as typed, a large number less 1 may still be written as
        // another: the subtraction rounds, and so do the 17 digits written.
        // It is then named by its exact value where its shortest text is
        // another number.
        exact = whole && less_one_to_two_decimals(word, written);
        read_as = shortest(value);
        if (whole && number_key(word) != number_key(read_as)) {
            std::vector<char> fixed(1500);
            std::snprintf(fixed.data(), fixed.size(), "%.1100f", value);
            read_as = fixed.data();
            read_as.erase(read_as.find_last_not_of('0') + 1);
            if (read_as.back() == '.') {
                read_as.pop_back();
            }
        }
    } else {
        whole = is_integer(word);
        read_as = exact_integer(word);
        const std::string expected = encoding == Encoding::tenfold && read_as != "0" ? read_as + "0" : read_as;
        exact = expected == written;
    }
    if (whole && exact) {
        return "";
    }
    return "qelini: the answer to " + key + ", " + quoted(word) + ", is read as " + read_as + "; " + written +
           " is written\n";
}

}  // namespace

std::string written_value(Encoding encoding, std::string_view word) {
    switch (encoding) {
        case Encoding::none: return "";
        case Encoding::as_typed: return std::string(word);
        case Encoding::integer: return integer_text(word, false);
        case Encoding::tenfold: return integer_text(word, true);
        case Encoding::bonus: return bonus_text(word);
    }
    return "";
}

Prediction predict(std::string_view input, bool console_text, Rest rest) {
    Prediction p;
    Reader reader(input);
    std::string& out = p.output;
    const std::string cleared(24, '\n');
    const std::string utf16_note =
        "qelini: the answers look like UTF-16 text, two bytes to a character; save them as plain text (ASCII or "
        "UTF-8) instead\n";
    bool utf16_said = false;
    // The keys a run writes, in no particular order.
    static const char* const every_key[] = {
        "gamemode",     "pingmax",    "pingmin",       "laghelp_str", "laghelp_rst", "lagpeak",
        "lagtimeout",   "lagbare",    "qelsickremove", "lagpent",     "lagsick",     "qelmanageobservers",
        "laginvisible", "lagverbose", "lagslag",       "lagsuicide",  "noqelhelp"};
    auto at = [&p](const char* question) { p.last_question = question; };
    auto note = [&p](std::string text) {
        p.notes.push_back(std::move(text));
        p.records_before_note.push_back(p.records.size());
    };
    // One question that writes its record; returns the word as kept.
    auto answer = [&](const char* key, Encoding encoding) {
        at(key);
        std::size_t typed = 0;
        const std::string word = reader.word(typed);
        if (typed > 255) {
            note("qelini: the answer to " + std::string(key) + " was " + std::to_string(typed) +
                 " bytes long; only its first 255 are written\n");
        }
        const std::string value = written_value(encoding, word);
        p.records.push_back({key, value});
        p.asked.push_back({key, encoding});
        if (encoding != Encoding::as_typed) {
            if (std::string line = conversion_note(key, word, encoding, value); !line.empty()) {
                note(line);
            }
        } else if (std::string line = as_typed_note(key, word); !line.empty()) {
            note(line);
        }
        return word;
    };
    // A single character answers; the rest of its word, if any, answers the
    // next question, or none when none follows.
    auto single = [&](const char* question, char taken, const char* next) {
        const std::string rest = reader.rest();
        if (!rest.empty()) {
            const std::string character = quoted(std::string(1, taken));
            note("qelini: the answer to " + std::string(question) + ", " + quoted(std::string(1, taken) + rest) +
                 ", is read as " + character.substr(1, character.size() - 2) + "; the rest, " + quoted(rest) +
                 (next == nullptr ? std::string(", is left over: no question follows")
                                  : ", answers the next question (" + std::string(next) + ")") +
                 "\n");
        }
    };
    // An answer that writes no record.
    auto unwritten = [&p] { p.asked.push_back({"", Encoding::none}); };
    constexpr Encoding typed = Encoding::as_typed, integer = Encoding::integer, tenfold = Encoding::tenfold,
                       bonus = Encoding::bonus;
    out += cleared;
    out += "Welcome to the QEL.INI file creator\n\n";
    out += "qelini, written by the qelini developers\n\n";
    out += "This will overwrite any QEL.INI file in the current path\n";
    out += "THIS SHOULD ONLY BE USED ON QEL v0.92 AND ABOVE!!\n\n";
    try {
        out += "Qel has 3 preset Game Modes built in.\n";
        out += "0 - Normal Mode\t[Moderate    Lag Adjustment]\n";
        out += "1 - Expert Mode\t[Minimal     Lag Adjustment]\n";
        out += "2 - Tournament Mode\t[Phone-Jack Only Protection]\n\n";
        out += "Choose (0-2) or any other key to enter in your own values: ";
        at("menu");
        const char choice = reader.choice();
        const bool preset = choice == '0' || choice == '1' || choice == '2';
        single("the game-mode menu", choice, preset ? "lagpeak" : "pingmax");
        // How the answers were fed: an editor's byte-order mark, UTF-16, a
        // settings file instead of answers.
        {
            std::string first = std::string(1, choice) + reader.rest();
            const bool from_start = reader.read_so_far() == 1;
            if (from_start && first.rfind("\xef\xbb\xbf", 0) == 0) {
                note(
                    "qelini: the answers begin with a UTF-8 byte-order mark, which some editors put at the start of "
                    "a file; save them without it (as plain text, or UTF-8 without BOM)\n");
                first.erase(0, 3);
            } else if (from_start && (first.rfind("\xff\xfe", 0) == 0 || first.rfind("\xfe\xff", 0) == 0)) {
                note(utf16_note);
                utf16_said = true;
            }
            for (const char* key : every_key) {
                if (first == key) {
                    note("qelini: the first answer, \"" + first +
                         "\", is a key a run writes, so this looks like a settings file rather than answers: qelini "
                         "--answers FILE prints the answers that write it\n");
                }
            }
        }
        if (preset) {
            p.records.push_back({"gamemode", std::string(1, choice)});
            p.asked.push_back({"gamemode", Encoding::as_typed});
        } else {
            unwritten();
            for (int rejected = 1;; ++rejected) {
                out += cleared;
                out +=
                    "Grizzle[KNX] is an LPB with a ping of 50.  Fuzzby[SOLO] is\n"
                    "an HPB with a ping of 450.  The differences in their\n"
                    "pings is 400.  Or in other words, their delta ping is 400.\n"
                    "SluggoSam's ping is 2000.  His delta ping in relation to\n"
                    "Grizzle[KNX] is 1950.  That is a lot of lag adjustment!\n"
                    "Maybe we should say only delta pings of up to 1000 can\n"
                    "qualify for lag adjustment and anything beyond is counted\n"
                    "as if it is 1000.  What do you think?\n\n"
                    "Enter in the maximum delta ping that you will allow to\n"
                    "receive lag adjustments (Example 1000) : ";
                const std::int64_t maximum = as_signed(wrapped_prefix(answer("pingmax", typed)));
                out +=
                    "How far apart (in pings) do two players have to be before\n"
                    "one of them gets lag adjustment against the other? (example 100): ";
                answer("pingmin", typed);
                out +=
                    "A maximum strength adjustment of 1.25 would mean an HPB\n"
                    "could AT BEST do 1.25 times his normal damage.\n"
                    "What is the maximum strength adjustment you will allow an\n"
                    "HPB to achieve? ";
                const double strength = prefix_value(answer("laghelp_str", bonus)) - 1.0;
                out +=
                    "A maximum resistance adjustment of 1.25 would mean an HPB\n"
                    "could AT BEST receive his regular damage divided by 1.25\n"
                    "What is the maximum resistance adjustment you will allow an\n"
                    "HPB to achieve? ";
                const double resistance = prefix_value(answer("laghelp_rst", bonus)) - 1.0;
                out += cleared;
                out += "Here's how your adjustments look for strength:\n\n";
                if (console_text) {
                    out += preview_table(as_single(strength), maximum);
                }
                out += "\nType a key and hit enter (stupid C++ hehe) : ";
                at("pause");
                std::size_t ignored = 0;
                reader.word(ignored);
                unwritten();
                out += cleared;
                out += "Here's how your adjustments look for resistance:\n\n";
                if (console_text) {
                    out += preview_table(as_single(resistance), maximum);
                }
                out += "\nAre you satisfied with this?  1 is Yes, 0 is Try Again : ";
                at("acceptance");
                const char accept = reader.choice();
                unwritten();
                single("the acceptance question", accept,
                       accept == '1'     ? "lagpeak"
                       : rejected == 100 ? nullptr
                                         : "pingmax");
                if (accept == '1') {
                    break;
                }
                if (accept != '0' && rejected < 100) {
                    note("qelini: the answer to the acceptance question, " + quoted(std::string(1, accept)) +
                         ", is not 1; another pass follows\n");
                }
                if (rejected == 100) {
                    throw Stopped{"the own lag-adjustment values were rejected 100 times, which no admin does"};
                }
            }
        }
        out +=
            "At what ping level will you cause HPB's to receive lag\n"
            "sickness? (Example 1000) : ";
        answer("lagpeak", typed);
        out +=
            "How many seconds of packet loss before HPB's get lag sickness?\n"
            "(Example 3) : ";
        answer("lagtimeout", tenfold);
        out +=
            "How many seconds before players can get lag sickness again?\n"
            "(Example 60) : ";
        answer("lagbare", typed);
        out +=
            "Qel has two ways of dealing with frozen clients.\n\n"
            "1 - The newest (and best) is to remove the lagged players\n"
            "from the game temporarily and put them back in once they\n"
            "aren't frozen anymore.  This is definitely the best one to\n"
            "use, but it may cause conflicts with certain mods.\n"
            "Give it a try and hopefully it will work for you.\n"
            "0 - The older way is to give lagged players invulnerability\n"
            "and keep them in the game.  This will no doubt be\n"
            "the more reliable of the two, but it is likely to\n"
            "make your LPB's upset.  Use it if you have to...\n"
            "\nChoose 1 or 0 : ";
        const bool removal = as_signed(wrapped_prefix(answer("qelsickremove", integer))) != 0;
        out += removal ? "It is a good idea to keep frozen clients out of the game\n"
                         "for a short time lest their leaving/entering annoy other players.\n"
                         "How many seconds should frozen clients be out of the\n"
                         "action once they unfreeze? (Example 4) : "
                       : "How many seconds of invulnerability do you want lag\n"
                         "sick players to have? (Example 10) : ";
        answer("lagpent", typed);
        out +=
            "The best situation is to have lag sickness not last very\n"
            "long once the frozen player is back in the game.\n"
            "If people are abusing lag sickness to become invulnerable,\n"
            "you may need to increase this number.\n"
            "How long should lag sickness last after invulnerability\n"
            "wears off?\n";
        out += removal ? "(Try 1 second) : " : "(Example, 5 seconds) : ";
        answer("lagsick", typed);
        out +=
            "Qel uses a special technique for temporarily removing players\n"
            "from the game by turning them into observers.\n"
            "Due to backdoors, it is possible to abuse this feature\n"
            "and turn into an invisible man who can shoot.  Qel can safeguard\n"
            "against this by managing all observers in the game.\n"
            "Qel should be smart enough to detect when legitimate observers\n"
            "are intended to be in the game (such as in CTF, for example).\n"
            "It is recommended that you use this feature!  If you run into\n"
            "problems with Qel interfering with your legit observers,\n"
            "then disable this feature and report bugs to me =)\n"
            "Press 1 to use this feature, 0 to disable it : ";
        answer("qelmanageobservers", typed);
        out +=
            "Qel can run in one of two ways:\n"
            "0 - Visible mode.  Does blue & red flashing effects\n"
            "and gives lag sickness alerts\n"
            "1 - Invisible mode (recommended).  Tries to appear\n"
            "like an ordinary server without Qel.  Tries to be\n"
            "unobtrusive.  This one is recommended."
            "Choose 0 of 1 : ";
        answer("laginvisible", typed);
        out +=
            "Qel can make lots of messages detailing all the lag\n"
            "compensation that takes place.  This is very useful\n"
            "for testing out new configurations (but you won't\n"
            "want to use this once you're ready to begin hosting\n"
            "users on your server).\n"
            "Enter 1 to turn on verbose messaging : ";
        answer("lagverbose", integer);
        out +=
            "If frozen players get hurt by external forces, should\n"
            "they get lag sickness?  Enter 1 if you say yes : ";
        answer("lagslag", typed);
        out +=
            "If frozen players hurt themselves (by firing a rocket into\n"
            "a wall, for example), should they get lag sickness?\n"
            "Enter 1 if you say yes : ";
        answer("lagsuicide", typed);
        out +=
            "\nQel has a help menu which gives users the current\n"
            "Qel configuration.  You can prevent users from using\n"
            "this menu if you wish.\n"
            "Type 0 to let them use the menu (recommended)\n"
            "Type 1 to prevent them from menu : ";
        answer("noqelhelp", typed);
        at("");
        out += "This concludes the QEL.INI file creation process.\n";
        if (std::string line = left_over_note(reader.unread(), rest); !line.empty()) {
            note(line);
        }
    } catch (const RanOut&) {
        p.input_ran_out = true;
        p.status = 1;
        out += "\n";  // the shell prompt on a line of its own
    } catch (const Stopped& stopped) {
        const std::string_view first_four = input.substr(0, 4);
        const bool text = first_four.find_first_not_of(std::string_view("\0", 1)) != std::string_view::npos;
        if (stopped.nul_byte >= 1 && stopped.nul_byte <= 4 && text && !utf16_said) {
            note(utf16_note);
        }
        p.stopped = stopped.reason;
        p.status = 1;
        out += "\n";
    }
    return p;
}

std::string file_text(const std::vector<Record>& records) {
    std::string text;
    for (const auto& record : records) {
        text += record.key + " " + record.value + "\n";
    }
    return text;
}

namespace {

// Complete settings have a whole line for every key from lagpeak to
// noqelhelp: at the start of a line, in exact case, followed by a space or a
// tab, then some byte that is not a blank, and ended by a line feed. Order,
// other lines and the kind of line end do not matter.
bool complete_settings(const std::string& text) {
    for (const char* key : {"lagpeak", "lagtimeout", "lagbare", "qelsickremove", "lagpent", "lagsick",
                            "qelmanageobservers", "laginvisible", "lagverbose", "lagslag", "lagsuicide", "noqelhelp"}) {
        const std::regex line(std::string("(^|\n)") + key + "[ \t][^\n]*[^ \t\n\r\v\f][^\n]*\n");
        if (!std::regex_search(text, line)) {
            return false;
        }
    }
    return true;
}

// The notes, then the end of the input with `where` the earlier settings are
// (nothing for a run in memory); of a file whose close failed the end of the
// input does not say that it holds the answers.
std::string errors(const Prediction& prediction, const std::string& read_error, const std::string& where,
                   bool closed = true) {
    std::string text;
    for (const auto& note : prediction.notes) {
        text += note;
    }
    // A stop is said like a read error, with what was seen as the reason.
    const std::string reason = prediction.stopped.empty() ? read_error : prediction.stopped;
    if (prediction.input_ran_out || !prediction.stopped.empty()) {
        text += "qelini: input ended before the dialogue was complete" +
                (reason.empty() ? std::string() : " (" + reason + ")") +
                (closed ? "; qel.ini holds only the answers given so far" : "") + (where.empty() ? "" : "; " + where) +
                "\n";
    }
    return text;
}

}  // namespace

std::string error_text(const Prediction& prediction, const std::string& read_error, bool closed) {
    return errors(prediction, read_error, "", closed);
}

std::string error_text(const Prediction& prediction, const Earlier& earlier, const std::string& directory,
                       const std::string& read_error) {
    const std::string in = " in " + directory;
    std::string opening;
    std::string where;
    // Left as it was unless qel.ini held complete settings, which replace it.
    const std::string last_complete =
        earlier.old_copy && complete_settings(earlier.old_text)
            ? "; the last complete settings are in qel.ini.old" + in + " (mv qel.ini.old qel.ini brings them back)"
            : "";
    if (!earlier.settings) {
        opening = "qelini: there was no qel.ini" + in + "; this run writes a new one there\n";
        where = "there was no earlier qel.ini" + in + last_complete;
    } else if (earlier.text.empty()) {
        where = "qel.ini" + in + " was empty before this run" + last_complete;
    } else if (complete_settings(earlier.text)) {
        const std::string back = " (mv qel.ini.old qel.ini brings them back)";
        opening = "qelini: the old settings were kept in qel.ini.old" + in +
                  " (mv qel.ini.old qel.ini brings them back; qelini --diff shows what changed)\n";
        where = "the earlier settings are kept in qel.ini.old" + in + back;
    } else {
        const std::string back = " (mv qel.ini.partial qel.ini brings them back)";
        opening = "qelini: qel.ini" + in + " held settings that are not complete; they were kept in qel.ini.partial" +
                  back + (earlier.old_copy ? "; qel.ini.old was left as it was" : "") + "\n";
        where = "the incomplete settings qel.ini held before are kept in qel.ini.partial" + in + back + last_complete;
    }
    return opening + errors(prediction, read_error, where);
}

}  // namespace qelini::model
