/*
 * Runs one round of the own lag-adjustment values: four answers are recorded, then two tables are
 * shown and the admin accepts or rejects them. The tables are made from the bonuses that the
 * strength and resistance questions leave in the state, so those questions must come first. The
 * outcome goes back through state.accepted, which the caller's loop tests.
 */
#include "dialogue/custom_pass.hpp"

#include "dialogue/answers.hpp"
#include "dialogue/conventions.hpp"
#include "dialogue/preview_table.hpp"
#include "numbers/decimal_prefix.hpp"
#include "numbers/single_precision.hpp"
#include "settings/quoted.hpp"

namespace qelini {
namespace {

void ask_max_delta_ping(DialogueState& state) {
    clear_screen(state);
    show(state, "Grizzle[KNX] is an LPB with a ping of 50.  Fuzzby[SOLO] is\n");
    show(state, "an HPB with a ping of 450.  The differences in their\n");
    show(state, "pings is 400.  Or in other words, their delta ping is 400.\n");
    show(state, "SluggoSam's ping is 2000.  His delta ping in relation to\n");
    show(state, "Grizzle[KNX] is 1950.  That is a lot of lag adjustment!\n");
    show(state, "Maybe we should say only delta pings of up to 1000 can\n");
    show(state, "qualify for lag adjustment and anything beyond is counted\n");
    show(state, "as if it is 1000.  What do you think?\n\n");
    show(state, "Enter in the maximum delta ping that you will allow to\n");
    show(state, "receive lag adjustments (Example 1000) : ");
    state.max_delta_ping = integer_prefix(record_answer(state, "pingmax"));
}

void ask_min_delta_ping(DialogueState& state) {
    show(state, "How far apart (in pings) do two players have to be before\n");
    show(state, "one of them gets lag adjustment against the other? (example 100): ");
    // The returned value is dropped: unlike the maximum, the minimum is not kept as a number in
    // the state.
    record_answer(state, "pingmin");
}

void ask_max_strength(DialogueState& state) {
    show(state, "A maximum strength adjustment of 1.25 would mean an HPB\n");
    show(state, "could AT BEST do 1.25 times his normal damage.\n");
    show(state, "What is the maximum strength adjustment you will allow an\n");
    show(state, "HPB to achieve? ");
    state.strength_bonus = bonus_of(record_answer(state, "laghelp_str"));
}

void ask_max_resistance(DialogueState& state) {
    show(state, "A maximum resistance adjustment of 1.25 would mean an HPB\n");
    show(state, "could AT BEST receive his regular damage divided by 1.25\n");
    show(state, "What is the maximum resistance adjustment you will allow an\n");
    show(state, "HPB to achieve? ");
    // The preview starts by clearing the screen, so a note shown at once would be pushed off it.
    // The three questions before this one are followed by more text and leave the argument out.
    state.resistance_bonus = bonus_of(record_answer(state, "laghelp_rst", NextScreen::cleared));  // the preview follows
}

void preview_and_accept(DialogueState& state) {
    clear_screen(state);
    show(state, "Here's how your adjustments look for strength:\n\n");
    show_adjustment_table(state, to_single_precision(state.strength_bonus));
    show(state, "\nType a key and hit enter (stupid C++ hehe) : ");
    // Enter alone does not end the pause, as read_word skips blanks until a word comes. Of two
    // words typed here, the second is left for the acceptance question.
    read_word(state);  // only a pause; the word means nothing

    clear_screen(state);
    show(state, "Here's how your adjustments look for resistance:\n\n");
    show_adjustment_table(state, to_single_precision(state.resistance_bonus));

    show(state, "\nAre you satisfied with this?  1 is Yes, 0 is Try Again : ");
    const char answer = read_choice(state);
    // One character decides: typing 10 accepts, with the 0 still unread at this point.
    const bool accepted = answer == '1';
    // Another pass begins on a cleared screen; after the last one rejected
    // none does, and no question follows.
    const NextScreen next = accepted ? NextScreen::follows : NextScreen::cleared;
    // The key passed is that of the question to come: the first later one after a yes, the first
    // of this pass after a no, and an empty one when the last pass is rejected.
    note_single_character(state, "the acceptance question", answer,
                          accepted          ? later_keys.front()
                          : state.last_pass ? std::string_view()
                                            : custom_pass_keys.front(),
                          next);
    // Whatever is not 1 rejects, so a 0 is taken as meant while a y, say, is explained. On the
    // last pass the sentence would be untrue, as no other pass follows.
    if (!accepted && answer != '0' && !state.last_pass) {
        state.console.say_before_next_read("the answer to the acceptance question, " + quoted({&answer, 1}, '"') +
                                           ", is not 1; another pass follows");
    }
    // A rejection leaves the 0 that the caller set before its first pass, and that 0 keeps its
    // loop going.
    if (accepted) {
        state.accepted = 1;
    }
}

}  // namespace

// The caller must set last_pass before each call. A repeated pass asks and records all four values
// again.
void run_custom_pass(DialogueState& state) {
    ask_max_delta_ping(state);
    ask_min_delta_ping(state);
    ask_max_strength(state);
    ask_max_resistance(state);
    preview_and_accept(state);
}

}  // namespace qelini
