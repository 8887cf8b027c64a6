#include "dialogue/preview_table.hpp"

#include <cmath>
#include <limits>

#include "dialogue/console.hpp"
#include "dialogue/preview_number.hpp"

namespace qelini {

float to_single_precision(double value) {
    constexpr double largest = std::numeric_limits<float>::max();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // Halfway between the largest float and the next power of two: from here
    // on, round-to-nearest gives infinity (the largest float is odd, so the
    // tie itself goes up too). Converting such a double directly would be
    // undefined behaviour.
    const double overflow_threshold = largest + std::ldexp(1.0, 103);
    const double magnitude = std::fabs(value);
    if (magnitude >= overflow_threshold) {
        return value < 0 ? -infinity : infinity;
    }
    if (magnitude > largest) {
        return value < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
    }
    return static_cast<float>(value);  // in range, or NaN
}

void show_adjustment_table(DialogueState& state, float bonus) {
    const float quarter_turn = DialogueState::pi * 0.5F;
    show(state, "PI/2 (90 degrees) is equal to ");
    show(state, preview_number(quarter_turn));
    end_line(state);

    const double maximum = state.max_delta_ping;
    if (!(maximum > 0.0)) {
        return;
    }
    // A maximum below 10 has no whole tenth; rows then go in steps of 1.
    const std::int32_t tenth = state.max_delta_ping / 10;
    const double step = tenth > 0 ? tenth : 1;
    double delta_ping = 0.0;
    do {
        const double angle = delta_ping / maximum * quarter_turn;
        const double sine = std::sin(angle);
        const double adjustment = bonus * sine + 1.0;
        show(state, "Delta Ping is ");
        show(state, preview_number(delta_ping));
        show(state, " - X is ");
        show(state, preview_number(angle));
        show(state, " - Sin(x) is ");
        show(state, preview_number(sine));
        show(state, " - Adjustment is ");
        show(state, preview_number(adjustment));
        end_line(state);
        delta_ping += step;
    } while (delta_ping < maximum);
}

}  // namespace qelini
