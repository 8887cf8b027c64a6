#include "dialogue/driver.hpp"

#include "dialogue/answers.hpp"
#include "dialogue/conventions.hpp"
#include "dialogue/custom_pass.hpp"
#include "dialogue/exit_status.hpp"
#include "dialogue/input_limits.hpp"
#include "dialogue/input_slips.hpp"
#include "dialogue/later_questions.hpp"
#include "dialogue/left_over.hpp"
#include "settings/limits.hpp"
#include "settings/records.hpp"
#include "settings/settings_keys.hpp"

namespace qelini {
namespace {

// Says how the close went: a failure, as nothing else would tell the admin
// that the answers did not reach the disk, or a check that could not be made.
bool say_how_it_closed(Console& console, bool closed, const std::string& reason) {
    if (!reason.empty()) {
        console.say(reason);
    }
    return closed;
}

bool close_settings(Console& console, SettingsSink& settings) {
    std::string reason;
    const bool closed = settings.close(reason);
    return say_how_it_closed(console, closed, reason);
}

void show_banner(Console& console) {
    clear_screen(console);
    show(console, "Welcome to the QEL.INI file creator");
    end_line(console);
    end_line(console);
    show(console, "qelini, written by the qelini developers");
    end_line(console);
    end_line(console);
    show(console, "This will overwrite any QEL.INI file in the current path");
    end_line(console);
    show(console, "THIS SHOULD ONLY BE USED ON QEL v0.92 AND ABOVE!!\n\n");
}

bool ask_game_mode(DialogueState& state) {
    show(state, "Qel has 3 preset Game Modes built in.");
    end_line(state);
    show(state, "0 - Normal Mode\t[Moderate    Lag Adjustment]\n");
    show(state, "1 - Expert Mode\t[Minimal     Lag Adjustment]\n");
    show(state, "2 - Tournament Mode\t[Phone-Jack Only Protection]\n\n");
    show(state, "Choose (0-2) or any other key to enter in your own values: ");
    const char choice = read_choice(state);
    // Bytes from 128 up are no digit, whatever the signedness of char.
    const bool preset = choice >= '0' && choice <= '2';
    note_single_character(state, "the game-mode menu", choice, preset ? later_keys.front() : custom_pass_keys.front(),
                          preset ? NextScreen::follows : NextScreen::cleared);  // own values begin on a cleared screen
    note_slips_at_first_answer(state, choice, preset ? NextScreen::follows : NextScreen::cleared);
    if (!preset) {
        return false;
    }
    write_preset_digit(state.settings, preset_key, choice);
    return true;
}

void run_dialogue(DialogueState& state) {
    if (!ask_game_mode(state)) {
        state.accepted = 0;
        for (std::size_t rejected = 0; state.accepted == 0;) {
            state.last_pass = rejected + 1 == most_custom_passes;
            run_custom_pass(state);
            if (state.accepted == 0 && ++rejected == most_custom_passes) {
                throw passes_all_rejected();
            }
        }
    }
    ask_later_questions(state);
}

int finish_dialogue(DialogueState& state) {
    show(state, "This concludes the QEL.INI file creation process.\n");
    note_left_over_words(state.console);
    state.console.flush();
    return close_settings(state.console, state.settings) ? exit_complete : exit_settings_failed;
}

// The dialogue on an open settings file, to its end or to the first reason it
// cannot go on.
int run_dialogue_and_close(Console& console, const SettingsDestination& destination) {
    SettingsSink& settings = *destination.sink;
    const std::string& whereabouts = destination.whereabouts;
    DialogueState state(console, settings);
    try {
        run_dialogue(state);
    } catch (const InputEnded& ended) {
        // Put the shell prompt on a line of its own.
        end_line(console);
        note_slip_at_nul(state, ended);
        // Closed before the line is said, so that what it says of the file
        // is true; the screen is brought up to date first.
        console.flush();
        std::string reason;
        const bool closed = settings.close(reason);
        console.say("input ended before the dialogue was complete" +
                    (ended.reason.empty() ? "" : " (" + ended.reason + ")") +
                    (closed && destination.is_settings_file ? "; qel.ini holds only the answers given so far" : "") +
                    (whereabouts.empty() ? "" : "; " + whereabouts));
        return say_how_it_closed(console, closed, reason) ? exit_input_ended : exit_settings_failed;
    } catch (const SettingsWriteFailed& failure) {
        // Answers that cannot be kept are not asked for.
        end_line(console);
        console.say(std::string(failure.what()) + "; the dialogue is stopped");
        std::string ignored;
        settings.close(ignored);
        return exit_settings_failed;
    }
    return finish_dialogue(state);
}

}  // namespace

int run_program(Console& console, const SettingsDestinationOpener& open_settings) {
    show_banner(console);
    // The banner is on the screen before the opening can wait.
    console.flush();
    const SettingsDestination destination = open_settings();
    const std::string shown_name = destination.shown_name.empty() ? "qel.ini" : destination.shown_name;
    for (const std::string& note : destination.notes) {
        console.say(note);
    }
    if (!destination.sink) {
        show(console, "Error creating the QEL.INI file!!\n");
        console.say("cannot create " + shown_name + ": " + destination.refusal);
        return exit_settings_failed;
    }
    return run_dialogue_and_close(console, destination);
}

}  // namespace qelini
