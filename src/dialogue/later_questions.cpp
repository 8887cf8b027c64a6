/*
 * Puts the questions that follow the lag-adjustment values, whether those came from a preset or
 * from the admin. Each function shows its text and has the answer recorded under its own key. The
 * answers are independent but for one: the way of dealing with frozen clients is kept in
 * state.remove_mode, and the two questions after it choose their wording by it. No function here
 * clears the screen or catches an exception, so input that ends early leaves the remaining
 * questions unasked.
 */
#include "dialogue/later_questions.hpp"

#include "dialogue/answers.hpp"
#include "dialogue/conventions.hpp"
#include "numbers/decimal_prefix.hpp"

namespace qelini {
namespace {

// Both the game-mode menu and the acceptance question name the first entry of later_keys as what
// comes next, so that list has to change along with the question asked first here.
void ask_lagpeak(DialogueState& state) {
    show(state, "At what ping level will you cause HPB's to receive lag\n");
    show(state, "sickness? (Example 1000) : ");
    record_answer(state, "lagpeak");
}

void ask_lagtimeout(DialogueState& state) {
    show(state, "How many seconds of packet loss before HPB's get lag sickness?\n");
    show(state, "(Example 3) : ");
    // The admin is asked for seconds and nothing is multiplied here: the change of unit is left to
    // record_answer, which gets the key to tell it by. An answer of 3 stands for 30 tenths.
    record_answer(state, "lagtimeout");  // the file holds tenths of a second
}

void ask_lagbare(DialogueState& state) {
    show(state, "How many seconds before players can get lag sickness again?\n");
    show(state, "(Example 60) : ");
    record_answer(state, "lagbare");
}

void ask_qelsickremove(DialogueState& state) {
    show(state, "Qel has two ways of dealing with frozen clients.\n\n");
    show(state, "1 - The newest (and best) is to remove the lagged players\n");
    show(state, "from the game temporarily and put them back in once they\n");
    show(state, "aren't frozen anymore.  This is definitely the best one to\n");
    show(state, "use, but it may cause conflicts with certain mods.\n");
    show(state, "Give it a try and hopefully it will work for you.\n");
    show(state, "0 - The older way is to give lagged players invulnerability\n");
    show(state, "and keep them in the game.  This will no doubt be\n");
    show(state, "the more reliable of the two, but it is likely to\n");
    show(state, "make your LPB's upset.  Use it if you have to...\n");
    show(state, "\nChoose 1 or 0 : ");
    // Kept as a number besides being recorded. Later tests compare it with 0, so any other value,
    // not just 1, counts as removal.
    state.remove_mode = integer_prefix(record_answer(state, "qelsickremove"));
}

void ask_lagpent(DialogueState& state) {
    // One key, two meanings: time out of the game, or time invulnerable.
    if (state.remove_mode != 0) {
        // Removed players are out of the action, so the example is a short 4 seconds; the other
        // wording suggests 10 seconds of invulnerability.
        show(state, "It is a good idea to keep frozen clients out of the game\n");
        show(state, "for a short time lest their leaving/entering annoy other players.\n");
        show(state, "How many seconds should frozen clients be out of the\n");
        show(state, "action once they unfreeze? (Example 4) : ");
    } else {
        show(state, "How many seconds of invulnerability do you want lag\n");
        show(state, "sick players to have? (Example 10) : ");
    }
    // Both wordings end in this one record, so the stored number can be understood only together
    // with the one for qelsickremove.
    record_answer(state, "lagpent");
}

void ask_lagsick(DialogueState& state) {
    show(state, "The best situation is to have lag sickness not last very\n");
    show(state, "long once the frozen player is back in the game.\n");
    show(state, "If people are abusing lag sickness to become invulnerable,\n");
    show(state, "you may need to increase this number.\n");
    show(state, "How long should lag sickness last after invulnerability\n");
    show(state, "wears off?\n");
    // Just the suggested value depends on the mode: 1 second with removal, 5 without. The text
    // above it is the same for both.
    show(state, state.remove_mode != 0 ? "(Try 1 second) : " : "(Example, 5 seconds) : ");
    record_answer(state, "lagsick");
}

void ask_qelmanageobservers(DialogueState& state) {
    show(state, "Qel uses a special technique for temporarily removing players\n");
    show(state, "from the game by turning them into observers.\n");
    show(state, "Due to backdoors, it is possible to abuse this feature\n");
    show(state, "and turn into an invisible man who can shoot.  Qel can safeguard\n");
    show(state, "against this by managing all observers in the game.\n");
    show(state, "Qel should be smart enough to detect when legitimate observers\n");
    show(state, "are intended to be in the game (such as in CTF, for example).\n");
    show(state, "It is recommended that you use this feature!  If you run into\n");
    show(state, "problems with Qel interfering with your legit observers,\n");
    show(state, "then disable this feature and report bugs to me =)\n");
    show(state, "Press 1 to use this feature, 0 to disable it : ");
    // Asked whatever remove_mode holds, although the text speaks of removing players, so the
    // number of answers needed is the same in both modes.
    record_answer(state, "qelmanageobservers");
}

void ask_laginvisible(DialogueState& state) {
    show(state, "Qel can run in one of two ways:\n");
    show(state, "0 - Visible mode.  Does blue & red flashing effects\n");
    show(state, "and gives lag sickness alerts\n");
    show(state, "1 - Invisible mode (recommended).  Tries to appear\n");
    show(state, "like an ordinary server without Qel.  Tries to be\n");
    // The prompt follows this full stop directly, on the same line.
    show(state, "unobtrusive.  This one is recommended.");
    show(state, "Choose 0 of 1 : ");
    record_answer(state, "laginvisible");
}

void ask_lagverbose(DialogueState& state) {
    show(state, "Qel can make lots of messages detailing all the lag\n");
    show(state, "compensation that takes place.  This is very useful\n");
    show(state, "for testing out new configurations (but you won't\n");
    show(state, "want to use this once you're ready to begin hosting\n");
    show(state, "users on your server).\n");
    show(state, "Enter 1 to turn on verbose messaging : ");
    // The prompt names only the value that turns messages on. This function does not test what was
    // typed; any judgement of it is left to record_answer.
    record_answer(state, "lagverbose");
}

void ask_lagslag(DialogueState& state) {
    show(state, "If frozen players get hurt by external forces, should\n");
    show(state, "they get lag sickness?  Enter 1 if you say yes : ");
    record_answer(state, "lagslag");
}

// Damage from outside and damage the player does himself have separate keys, and this question is
// asked whatever the answer to the one before.
void ask_lagsuicide(DialogueState& state) {
    show(state, "If frozen players hurt themselves (by firing a rocket into\n");
    show(state, "a wall, for example), should they get lag sickness?\n");
    show(state, "Enter 1 if you say yes : ");
    record_answer(state, "lagsuicide");
}

// The sense is the reverse of the switches that turn something on: 1 takes the help menu away and
// 0 leaves it.
void ask_noqelhelp(DialogueState& state) {
    show(state, "\nQel has a help menu which gives users the current\n");
    show(state, "Qel configuration.  You can prevent users from using\n");
    show(state, "this menu if you wish.\n");
    show(state, "Type 0 to let them use the menu (recommended)\n");
    show(state, "Type 1 to prevent them from menu : ");
    record_answer(state, "noqelhelp");
}

}  // namespace

// Answers fed from a file or a pipe are matched to questions by their place alone. Adding,
// dropping or moving a call therefore shifts the answers after it to other keys.
void ask_later_questions(DialogueState& state) {
    ask_lagpeak(state);
    ask_lagtimeout(state);
    ask_lagbare(state);
    // Has to run before the next two calls, which read remove_mode. Its starting value of 0 would
    // give both the wording for invulnerability.
    ask_qelsickremove(state);
    ask_lagpent(state);
    ask_lagsick(state);
    ask_qelmanageobservers(state);
    ask_laginvisible(state);
    ask_lagverbose(state);
    ask_lagslag(state);
    ask_lagsuicide(state);
    // After this last answer the driver reports words still left in the input and closes the
    // settings file.
    ask_noqelhelp(state);
}

}  // namespace qelini
