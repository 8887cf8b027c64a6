#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "settings/complete_settings.hpp"
#include "settings/settings_lines.hpp"

namespace qelini {

// Where a line stands in what a run writes.
struct RecordPlace {
    enum class Part { preset, custom_pass, later, unknown };
    Part part = Part::unknown;
    std::size_t pass = 0;  // the custom pass it belongs to, from 1
};

// A line that is not as a run writes it, and why. The line after the last
// one stands for the end of the file.
struct ShapeBreak {
    std::size_t line = 0;
    std::string reason;
};

// A settings file read back: its lines, where each stands, and how it differs
// from what a complete run writes.
struct SettingsReading {
    std::vector<SettingsLine> lines;
    std::vector<RecordPlace> places;  // one per line
    std::size_t passes = 0;           // custom passes, rejected ones included
    bool accepted_pass = false;       // a later key follows the last pass
    std::vector<ShapeBreak> breaks;
    std::vector<std::string_view> missing;  // by the completeness rule
    LineEnd line_end = LineEnd::line_feed;  // of the first line (a run's file has one kind)

    bool complete() const { return missing.empty(); }
    // The shape a run writes: the keys in the dialogue's order, a preset line
    // or custom blocks, the later keys, every value one that some
    // answer gives, the same line end on every line.
    bool run_shape() const { return breaks.empty(); }
};

// Reads `text` as a settings file. It must outlive the reading.
SettingsReading read_settings(std::string_view text);

}  // namespace qelini
