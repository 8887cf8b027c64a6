/*
 * Compares a settings text, line by line, with the order and form in which a run writes its
 * records, and collects the differences. read_settings splits the text and hands the lines in turn
 * to one ShapeFollower, which keeps the position reached and fills the shared SettingsReading. A
 * line is tested for order, then form, then line end, and only its first fault becomes a break.
 * finish has to come after the last line, since it reports a text that stops too early.
 */
#include "settings/settings_reader.hpp"

#include "settings/limits.hpp"
#include "settings/record_answers.hpp"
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

// The index is within its list here, because after_custom_key and after_later_key change the step
// at the last key instead of counting past it.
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

// Gives keys.size() for a key that is not in the list, which is no valid index.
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
        // Faulty lines get a place too, so places[i] belongs to lines[i]; an unknown key keeps
        // part unknown and pass 0.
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
            return std::string(line.key) + " after " + std::string(later_keys.back()) +
                   ", the last record a run writes";
        }
        return std::string(line.key) + " is out of the dialogue's order: it writes " + expected_text(at_) + " here";
    }

    std::string order_fault(const SettingsLine& line, RecordPlace& place) {
        // Returns before at_ changes, so the next known key is still measured against the same
        // position.
        if (find_key(line.key) == nullptr) {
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
            // A pass counts from its first key, or from whichever custom key comes first in the
            // text, so no custom line gets pass 0. Later on, a block that lacks its first key is
            // counted with the pass before it.
            if (i == 0 || reading_.passes == 0) {
                ++reading_.passes;
                // Tested only where a pass is counted, so a surplus pass is one break, not one for
                // each of its keys.
                if (fault.empty() && reading_.passes > most_custom_passes) {
                    fault = "custom pass " + std::to_string(reading_.passes) + ": a run makes at most " +
                            std::to_string(most_custom_passes) + " passes (it ends when " +
                            std::to_string(most_custom_passes) + " are rejected)";
                }
            }
            place = {RecordPlace::Part::custom_pass, reading_.passes};
            // Moves past the key read, not the one expected: if key 2 is due and key 3 comes, that
            // is a break, and key 4 is then in order.
            at_ = after_custom_key(i);
            return fault;
        }
        // A known key that gets this far must be in later_keys; otherwise i would be the list's
        // size and at_ would point past its end.
        const std::size_t i = index_in(line.key, later_keys);
        place.part = RecordPlace::Part::later;
        const bool ends_passes = i == 0 && at_.step == Step::after_pass;
        if (!ends_passes && !(at_.step == Step::later && at_.index == i)) {
            fault = out_of_order(line);
        }
        // Must read at_ before it moves on below. A later key that cuts a pass short finds the
        // step in_pass and leaves the flag unset.
        if (reading_.passes > 0 && at_.step == Step::after_pass) {
            reading_.accepted_pass = true;
        }
        at_ = after_later_key(i);
        return fault;
    }

    static std::string form_fault(const SettingsLine& line) {
        // The sizes are equal only when no blank follows the key. A key with a blank but nothing
        // after it goes on to the checks below.
        if (line.value.empty() && line.key.size() == line.text.size()) {
            return "no value: a run writes the key, one space and the value";
        }
        if (!line.separated()) {
            return "the key is not followed by one space: a run writes the key, one space and the value";
        }
        // The pointer is not null: follow calls this only when order_fault found nothing, and that
        // reports every unknown key.
        const Encoding encoding = find_key(line.key)->encoding;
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
            reading_.line_end = line.end;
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
