/*
 * Writes one line for a quarter turn, then a row per delta ping: its share of the maximum becomes
 * an angle, the angle's sine scales the bonus, and 1 is added.
 */
#include "dialogue/preview_table.hpp"

#include <cmath>

#include "dialogue/conventions.hpp"
#include "numbers/preview_number.hpp"

namespace qelini {

void show_adjustment_table(DialogueState& state, float bonus) {
    const float quarter_turn = DialogueState::pi * 0.5F;
    show(state, "PI/2 (90 degrees) is equal to ");
    show(state, preview_number(quarter_turn));
    end_line(state);

    const double maximum = state.max_delta_ping;
    // The maximum is divided by below, so zero must leave here.
    if (!(maximum > 0.0)) {
        return;
    }
    // A maximum below 10 has no whole tenth; rows then go in steps of 1.
    const std::int32_t tenth = state.max_delta_ping / 10;
    const double step = tenth > 0 ? tenth : 1;
    double delta_ping = 0.0;
    // The first row is always 0 and the maximum itself gets none: for 25 the step is 2 and the
    // rows run 0, 2, up to 24.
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
