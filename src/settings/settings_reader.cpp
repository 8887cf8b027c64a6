#include "settings/settings_reader.hpp"

#include <bitset>

#include "numbers/blank.hpp"
#include "settings/record_answers.hpp"
#include "settings/record_encodings.hpp"
#include "settings/settings_keys.hpp"

namespace qelini {
namespace {

// Where the dialogue stands after the records read so far: what it writes
// next.
struct DialoguePosition {
    enum class Step { start, in_pass, after_pass, later, end };
    Step step = Step::start;
    std::size_t index = 0;  // the next custom-pass key (in_pass) or later key (later)
};

std::string expected_text(const DialoguePosition& at) {
    using Step = DialoguePosition::Step;
    switch (at.step) {
        case Step::start: return std::string(preset_key) + " or " + std::string(custom_pass_keys[0]);
        case Step::in_pass: return std::string(custom_pass_keys[at.index]);
        case Step::after_pass: return std::string(custom_pass_keys[0]) + " or " + std::string(later_keys[0]);
        case Step::later: return std::string(later_keys[at.index]);
        case Step::end: break;
    }
    return "";
}

std::size_t index_in(std::string_view key, const auto& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key) {
            return i;
        }
    }
    return keys.size();
}

DialoguePosition after_custom_key(std::size_t index) {
    return index + 1 == custom_pass_keys.size() ? DialoguePosition{DialoguePosition::Step::after_pass, 0}
                                                : DialoguePosition{DialoguePosition::Step::in_pass, index + 1};
}

DialoguePosition after_later_key(std::size_t index) {
    return index + 1 == later_keys.size() ? DialoguePosition{DialoguePosition::Step::end, 0}
                                          : DialoguePosition{DialoguePosition::Step::later, index + 1};
}

std::vector<SettingsLine> split_lines(std::string_view text) {
    std::vector<SettingsLine> lines;
    while (!text.empty()) {
        SettingsLine line;
        line.number = lines.size() + 1;
        const std::size_t feed = text.find('\n');
        line.text = text.substr(0, feed);
        if (feed == std::string_view::npos) {
            text = {};
        } else {
            text.remove_prefix(feed + 1);
            line.end = LineEnd::line_feed;
            if (!line.text.empty() && line.text.back() == '\r') {
                line.text.remove_suffix(1);
                line.end = LineEnd::carriage_return_line_feed;
            }
        }
        std::size_t blank = 0;
        while (blank < line.text.size() && !is_blank(line.text[blank])) {
            ++blank;
        }
        line.key = line.text.substr(0, blank);
        if (blank < line.text.size()) {
            line.value = line.text.substr(blank + 1);
            line.separated = line.text[blank] == ' ';
        }
        lines.push_back(line);
    }
    return lines;
}

// Follows the lines through the dialogue's order, noting where each stands
// and the first thing wrong with it. After a key out of order the reading
// goes on from where that key stands, so that one missing or extra line is
// one break, not one for every line after it.
class ShapeFollower {
public:
    explicit ShapeFollower(SettingsReading& reading) : reading_(reading) {}

    void follow(const SettingsLine& line) {
        RecordPlace place;
        std::string fault = order_fault(line, place);
        if (fault.empty()) {
            fault = form_fault(line);
        }
        if (const std::string end_fault = line_end_fault(line); fault.empty()) {
            fault = end_fault;
        }
        if (!fault.empty()) {
            reading_.breaks.push_back({line.number, fault});
        }
        reading_.places.push_back(place);
    }

    void finish() {
        if (at_.step != DialoguePosition::Step::end) {
            reading_.breaks.push_back({reading_.lines.size() + 1, "the file ends here, where the dialogue writes " +
                                                                      expected_text(at_) + " next"});
        }
    }

private:
    using Step = DialoguePosition::Step;

    std::string out_of_order(const SettingsLine& line) const {
        if (at_.step == Step::end) {
            return std::string(line.key) + " after noqelhelp, the last record a run writes";
        }
        return std::string(line.key) + " is out of the dialogue's order: it writes " + expected_text(at_) + " here";
    }

    std::string order_fault(const SettingsLine& line, RecordPlace& place) {
        if (!encoding_of(line.key)) {
            return line.text.empty() ? "an empty line: a run writes none" : "an unknown key: a run writes no such key";
        }
        std::string fault;
        if (line.key == preset_key) {
            place.part = RecordPlace::Part::preset;
            if (at_.step != Step::start) {
                fault = out_of_order(line);
            }
            at_ = {Step::later, 0};
            return fault;
        }
        if (const std::size_t i = index_in(line.key, custom_pass_keys); i < custom_pass_keys.size()) {
            const bool starts_pass = i == 0 && (at_.step == Step::start || at_.step == Step::after_pass);
            if (!starts_pass && !(at_.step == Step::in_pass && at_.index == i)) {
                fault = out_of_order(line);
            }
            if (i == 0 || reading_.passes == 0) {
                ++reading_.passes;
                if (fault.empty() && reading_.passes > most_custom_passes) {
                    fault = "custom pass " + std::to_string(reading_.passes) + ": more than " +
                            std::to_string(most_custom_passes) + " passes are not taken for what a run wrote";
                }
            }
            place = {RecordPlace::Part::custom_pass, reading_.passes};
            at_ = after_custom_key(i);
            return fault;
        }
        const std::size_t i = index_in(line.key, later_keys);
        place.part = RecordPlace::Part::later;
        const bool ends_passes = i == 0 && at_.step == Step::after_pass;
        if (!ends_passes && !(at_.step == Step::later && at_.index == i)) {
            fault = out_of_order(line);
        }
        if (reading_.passes > 0 && at_.step == Step::after_pass) {
            reading_.accepted_pass = true;
        }
        at_ = after_later_key(i);
        return fault;
    }

    static std::string form_fault(const SettingsLine& line) {
        if (line.value.empty() && line.key.size() == line.text.size()) {
            return "no value: a run writes the key, one space and the value";
        }
        if (!line.separated) {
            return "the key is not followed by one space: a run writes the key, one space and the value";
        }
        const Encoding encoding = *encoding_of(line.key);
        if (!answer_for(encoding, line.value)) {
            return why_no_answer(encoding, line.value);
        }
        return "";
    }

    std::string line_end_fault(const SettingsLine& line) {
        if (line.end == LineEnd::none) {
            return "the last line has no line end: a run ends every line with one";
        }
        if (line.number == 1) {
            first_end_ = line.end;
            return "";
        }
        if (line.end != first_end_) {
            return line.end == LineEnd::line_feed ? "the line ends in LF alone, line 1 in CR LF: a run writes one kind"
                                                  : "the line ends in CR LF, line 1 in LF alone: a run writes one kind";
        }
        return "";
    }

    SettingsReading& reading_;
    DialoguePosition at_;
    LineEnd first_end_ = LineEnd::line_feed;
};

}  // namespace

std::vector<std::string_view> missing_keys(std::string_view text) {
    std::bitset<later_keys.size()> seen;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        for (std::size_t i = 0; i < later_keys.size(); ++i) {
            const std::string_view key = later_keys[i];
            if (line.size() > key.size() && line.substr(0, key.size()) == key &&
                (line[key.size()] == ' ' || line[key.size()] == '\t')) {
                seen.set(i);
            }
        }
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    std::vector<std::string_view> missing;
    for (std::size_t i = 0; i < later_keys.size(); ++i) {
        if (!seen.test(i)) {
            missing.push_back(later_keys[i]);
        }
    }
    return missing;
}

bool is_complete(std::string_view text) { return missing_keys(text).empty(); }

SettingsReading read_settings(std::string_view text) {
    SettingsReading reading;
    reading.lines = split_lines(text);
    reading.missing = missing_keys(text);
    ShapeFollower follower(reading);
    for (const SettingsLine& line : reading.lines) {
        follower.follow(line);
    }
    follower.finish();
    return reading;
}

}  // namespace qelini
