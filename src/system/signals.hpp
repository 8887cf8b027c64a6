#pragma once

#include <string_view>

namespace qelini::os {

// No core file from now on, whatever ends the run: one would be root's, in
// the game's directory, holding the run's memory (settings, answers). The
// first thing a run does, before any signal can find a handler missing.
void forbid_core_files();

// Sets the signals up for a dialogue: a console reader that goes away or a
// file-size limit must not kill the run (both become write errors), a
// hang-up ends the input like its end, so the answers read so far are kept,
// and Ctrl-C, SIGTERM or SIGQUIT first say where the settings are (the stop
// line), remove the temporary copy being made, then end the run by that
// signal as before. Signals that were ignored when the run started stay
// ignored.
void prepare_signals();

// Holds the stop signals for as long as it lives: a call that changes a file
// is made inside one, and the stop line set to what is true after it before
// the scope ends. A stop that came meanwhile is acted on then, with that
// line. Scopes may nest; the outermost one lets the stops through.
class StopsHeld {
public:
    StopsHeld();
    ~StopsHeld();
    StopsHeld(const StopsHeld&) = delete;
    StopsHeld& operator=(const StopsHeld&) = delete;
};

// Whether the terminal has hung up since prepare_signals().
bool hang_up_received();

// The line a stopped run writes on standard error ("qelini: ...\n"); it is
// copied, so the handler never reads memory that changes under it. A line
// longer than the handler's buffer is cut.
void set_stop_line(std::string_view line);

// Says on standard error that the run has no memory left to go on, then the
// stop line in force (what is true of the files now), as a stop would.
void say_out_of_memory();

// From now on every stop line also says `text`, after a "; " and before its
// line end: a file the run changed that the lines themselves do not name
// (the copies of killed runs it removed). The line in force says it at
// once; a later call takes its place, an empty text ends it.
void set_stop_line_addition(std::string_view text);

// A file the handler removes when the run is stopped (the temporary copy of
// the old settings), by its name in the directory open on `directory`; -1
// when there is none.
void remove_when_stopped(int directory, std::string_view name);
void keep_when_stopped();

}  // namespace qelini::os
