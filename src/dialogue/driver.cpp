#include "dialogue/driver.hpp"

#include <ostream>

#include "dialogue/console.hpp"
#include "dialogue/custom_pass.hpp"
#include "dialogue/exit_status.hpp"
#include "dialogue/later_questions.hpp"
#include "dialogue/standard_input.hpp"
#include "settings/records.hpp"

namespace qelini {
namespace {

// Closes the settings file; a failure is reported, as nothing else would tell
// the admin that the answers did not reach the disk.
bool close_settings(DialogueState& state) {
    std::string reason;
    if (state.settings->close(reason)) {
        return true;
    }
    state.errors << "qelini: qel.ini was not written completely: " << reason << '\n';
    state.errors.flush();
    return false;
}

// Why standard input ended early, when the console's input can tell.
std::string read_failure(const std::istream& input) {
    const auto* standard = dynamic_cast<const StandardInput*>(input.rdbuf());
    return standard != nullptr ? standard->failure() : std::string();
}

void show_banner(DialogueState& state) {
    clear_screen(state);
    show(state, "Welcome to the QEL.INI file creator");
    end_line(state);
    end_line(state);
    show(state, "qelini, written by the qelini developers");
    end_line(state);
    end_line(state);
    show(state, "This will overwrite any QEL.INI file in the current path");
    end_line(state);
    show(state, "THIS SHOULD ONLY BE USED ON QEL v0.92 AND ABOVE!!\n\n");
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
    if (choice < '0' || choice > '2') {
        return false;
    }
    write_preset_digit(*state.settings, "gamemode", choice);
    return true;
}

void run_dialogue(DialogueState& state) {
    if (!ask_game_mode(state)) {
        state.accepted = 0;
        while (state.accepted == 0) {
            run_custom_pass(state);
        }
    }
    ask_later_questions(state);
}

int finish_dialogue(DialogueState& state) {
    show(state, "This concludes the QEL.INI file creation process.\n");
    state.output.flush();
    return close_settings(state) ? exit_complete : exit_settings_failed;
}

}  // namespace

int run_program(std::istream& input, std::ostream& output, std::ostream& errors,
                const SettingsOpener& open_settings) {
    DialogueState state(input, output, errors);
    show_banner(state);

    std::string reason;
    const std::unique_ptr<SettingsSink> settings = open_settings(reason);
    if (!settings) {
        show(state, "Error creating the QEL.INI file!!\n");
        output.flush();
        errors << "qelini: cannot create qel.ini: " << reason << '\n';
        errors.flush();
        return exit_settings_failed;
    }
    state.settings = settings.get();

    try {
        run_dialogue(state);
    } catch (const InputEnded&) {
        // Put the shell prompt on a line of its own.
        end_line(state);
        const std::string failure = read_failure(input);
        errors << "qelini: input ended before the dialogue was complete"
               << (failure.empty() ? "" : " (" + failure + ")")
               << "; qel.ini holds only the answers given so far\n";
        errors.flush();
        return close_settings(state) ? exit_input_ended : exit_settings_failed;
    } catch (const SettingsWriteFailed& failure) {
        // Answers that cannot be kept are not asked for.
        end_line(state);
        errors << "qelini: " << failure.what() << "; the dialogue is stopped\n";
        errors.flush();
        std::string ignored;
        settings->close(ignored);
        return exit_settings_failed;
    }
    return finish_dialogue(state);
}

}  // namespace qelini
