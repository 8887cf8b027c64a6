#include "dialogue/set_settings.hpp"

#include <string>
#include <vector>

#include "dialogue/change_lines.hpp"
#include "dialogue/exit_status.hpp"
#include "dialogue/mode_output.hpp"
#include "dialogue/settings_with_changes.hpp"
#include "settings/directory_shown.hpp"
#include "settings/old_settings.hpp"
#include "settings/problem_text.hpp"
#include "settings/quoted.hpp"
#include "settings/settings_file.hpp"
#include "settings/settings_text.hpp"
#include "system/descriptors.hpp"
#include "system/signals.hpp"

namespace qelini {
namespace {

// A set that cannot go on: the reason, said on one line, and the status.
struct Stop {
    int status = exit_complete;
    std::string message;
};

std::string all_keys() {
    std::string names;
    for (const KeyRow& row : keys_table) {
        names.append(names.empty() ? "" : ", ").append(row.name);
    }
    return names;
}

// The values of the command line, each checked before anything is opened.
std::vector<SettingChange> changes_asked(const CommandLine& line, Stop& stop) {
    std::vector<SettingChange> changes;
    for (const std::string_view assignment : line.assignments) {
        const std::size_t equals = assignment.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            stop = {exit_usage, "--set takes KEY=VALUE, not " + quoted(assignment, '\'')};
            return {};
        }
        const std::string_view key = assignment.substr(0, equals);
        const KeyRow* row = find_key(key);
        if (row == nullptr) {
            stop = {exit_usage, "--set: no key is called " + quoted(key, '\'') + "; the keys are " + all_keys()};
            return {};
        }
        for (const SettingChange& earlier : changes) {
            if (earlier.row == row) {
                stop = {exit_usage, "--set: " + std::string(key) + " is given twice"};
                return {};
            }
        }
        ValueToSet set = value_to_set(*row, assignment.substr(equals + 1));
        if (!set.taken()) {
            stop = {exit_usage, set.refusal};
            return {};
        }
        changes.push_back({.row = row, .set = std::move(set)});
    }
    return changes;
}

// The new file for `bytes`, or why there is none.
ChangedSettings planned(const std::string& bytes, const std::vector<SettingChange>& changes, const std::string& called,
                        Stop& stop) {
    ChangedSettings changed = settings_with_changes(bytes, changes);
    switch (changed.outcome) {
        case ChangedSettings::Outcome::changed:
        case ChangedSettings::Outcome::unchanged: break;
        case ChangedSettings::Outcome::not_run_shape:
            stop = {exit_not_run_shape, called + ", line " + std::to_string(changed.line) + ": " + changed.reason +
                                            "; nothing is set (qelini --show lists what differs from what a run "
                                            "writes)"};
            break;
        case ChangedSettings::Outcome::no_custom_pass:
            stop = {exit_usage, "cannot set " + std::string(changed.key) + ": " + called +
                                    " holds a preset game mode and no custom pass; the dialogue (qelini) enters "
                                    "your own values"};
            break;
        case ChangedSettings::Outcome::not_written:
            stop = {exit_settings_failed, "the new settings for " + called + " could not be made: " + changed.reason};
            break;
    }
    return changed;
}

// FILE opened by the rules of a run, read once, kept in FILE.old, then
// emptied in place and written with one write.
ChangedSettings change_file(const std::string& name, const std::string& directory,
                            const std::vector<SettingChange>& changes, std::vector<std::string>& notes, Stop& stop,
                            Console& console) {
    const std::string called = shown_name(name);
    const auto refuse = [&](const std::string& why) {
        stop = {exit_settings_failed, "cannot set " + called + ": " + why};
    };
    // The line in force says so already (run_set_mode set it); the opening
    // puts it back once it has removed a file it created.
    const std::string unchanged = unchanged_stop_line(name, directory);
    // A lease is waited for as a run waits, with its notice. FILE may have
    // gone since it was read: the file the opening then creates is removed
    // again below, and a stop meanwhile says it is there.
    os::OpenedSettingsFile opened = os::open_settings_file(
        name, [&](long seconds) { console.say(lease_wait_text(called + " in " + directory, seconds)); },
        {.created = "qelini: stopped; " + called + " in " + directory +
                    " was removed before it was opened for writing, and this run has made an empty one in its "
                    "place\n",
         .unchanged = unchanged});
    if (opened.problem) {
        refuse(problem_text(opened.problem, name) + created_left_text(opened.created_left, name));
        return {};
    }
    if (opened.created || !opened.facts.regular) {
        // It was a regular file when it was read before the opening.
        const os::CreatedLeft left = os::remove_created_settings_file(opened);
        refuse((opened.created ? "it was removed meanwhile; nothing is set" : "it is no longer a regular file") +
               created_left_text(left, name));
        return {};
    }
    const os::ReadOutcome read = read_opened_settings_file(opened);
    if (!read.read) {
        refuse(problem_text(read.problem, name));
        return {};
    }
    ChangedSettings changed = planned(read.bytes, changes, called, stop);
    if (stop.status != exit_complete || changed.outcome == ChangedSettings::Outcome::unchanged) {
        return changed;
    }
    KeptSettings kept = keep_read_settings(opened, directory, read.bytes);
    if (!kept.refusal.empty()) {
        refuse(kept.refusal);
        return {};
    }
    notes = std::move(kept.notes);
    // The emptying and the one write may take a while: the line is true
    // before, during and after them.
    os::set_stop_line("qelini: stopped; " + called + " may already be empty or hold only part of the new settings; " +
                      kept.whereabouts + "\n");
    const std::string old = old_settings_name(name);
    int error = os::empty_settings_file(opened);
    std::string cut_back;
    if (error == 0) {
        std::size_t done = 0;
        error = os::write_all(opened.file.get(), changed.text.data(), changed.text.size(), done);
        if (error != 0) {
            // Back to the last line the write reported whole, as a run's file
            // is cut back to its last whole record.
            const std::size_t line_end = changed.text.rfind('\n', done == 0 ? 0 : done - 1);
            const std::size_t whole = done == 0 || line_end == std::string::npos ? 0 : line_end + 1;
            if (const int cut = os::cut_settings_file(opened.file.get(), whole); cut != 0) {
                cut_back = "; it may end in a cut line (it could not be cut back to its last whole line: " +
                           os::error_text(cut) + ")";
            }
        }
    }
    if (error == 0) {
        os::set_stop_line("qelini: stopped; " + called + " holds the new settings; " + kept.whereabouts + "\n");
    }
    const int descriptor = opened.file.get();
    os::FileProblem lost{};
    if (error == 0) {
        lost = os::check_still_named(descriptor,
                                     os::SettingsName{std::move(opened.directory), opened.name, opened.through_link},
                                     changed.text.size());
    }
    const int closed = os::close_descriptor(opened.file.release());
    if (error == 0 && closed != 0) {
        error = closed;
        cut_back = "; it may end in a cut line";
    }
    using Kind = os::FileProblem::Kind;
    const bool unchecked = lost.kind == Kind::unchecked_name || lost.kind == Kind::unchecked_link;
    if (lost && (unchecked || names_directory(lost.kind))) {
        lost.directory = directory;
    }
    if (error == 0 && unchecked) {
        // Written and closed cleanly: only the check could not be made.
        notes.push_back(called + " in " + directory + " was written and closed, but " + problem_text(lost, name));
        return changed;
    }
    if (error != 0 || lost) {
        // Every record written and the file closed cleanly, a lost name is
        // not said to be an incomplete write.
        stop = {exit_settings_failed,
                called +
                    (error != 0 ? " was not written completely: " + os::error_text(error) + cut_back
                                : " was written and closed, but " + problem_text(lost, name)) +
                    "; its settings before are kept in " + shown_name(old) + " (mv " + shown_name(old) + " " + called +
                    " brings them back)"};
        return {};
    }
    return changed;
}

}  // namespace

int run_set_mode(const CommandLine& line, Console& console) {
    Stop stop;
    const std::vector<SettingChange> changes = changes_asked(line, stop);
    const std::string name = line.file != nullptr ? line.file : SettingsFile::file_name;
    if (stop.status == exit_complete && name == "-") {
        stop = {exit_usage, "--set changes a file in place: standard input cannot be set"};
    }
    // The copy of the old settings is named beside FILE in the current
    // directory, as a run's is.
    if (stop.status == exit_complete && name.find_first_of("/\\") != std::string::npos) {
        stop = {exit_usage, "--set changes a file of the current directory: " + shown_name(name) +
                                " is elsewhere (cd there first)"};
    }
    if (stop.status != exit_complete) {
        console.say(stop.message);
        return stop.status;
    }
    // Read for reading only first: a missing FILE, or one that is no regular
    // file, is refused before anything is opened for writing, and so is a
    // file that needs no change or cannot be changed. A stop during the
    // read's lease wait already says that nothing was changed.
    const std::string called = shown_name(name);
    const std::string directory = current_directory_shown();
    const std::string in_directory = called + " in " + directory;
    os::set_stop_line(unchanged_stop_line(name, directory));
    os::prepare_signals();
    const os::ReadOutcome before = read_settings_file(
        name.c_str(), [&](long seconds) { console.say(lease_wait_text(in_directory, seconds)); },
        os::ReadKinds::regular_files);
    if (!before.read) {
        console.say("cannot set " + called + ": " + problem_text(before.problem, name));
        return exit_settings_failed;
    }
    if (planned(before.bytes, changes, called, stop).outcome == ChangedSettings::Outcome::unchanged ||
        stop.status != exit_complete) {
        if (!stop.message.empty()) {
            console.say(stop.message);
        }
        return stop.status;
    }
    std::vector<std::string> notes;
    const ChangedSettings changed = change_file(name, directory, changes, notes, stop, console);
    for (const std::string& note : notes) {
        console.say(note);
    }
    if (stop.status != exit_complete) {
        console.say(stop.message);
        return stop.status;
    }
    // FILE holds the new settings by now: only the lines that show the change
    // may fail.
    return show_output(console, change_lines(changed), "lines of the change (" + in_directory + " is changed)")
               ? exit_complete
               : exit_output_not_written;
}

}  // namespace qelini
