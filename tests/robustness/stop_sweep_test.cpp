// A SIGTERM at every system call of a run (strace makes it pending as the
// call is entered), from each starting state, with standard error open and
// closed: whatever the stop line says about each file must hold for the
// files the run leaves. The line is taken from the run's own write of it,
// which strace records, so that a closed standard error (on /dev/null by
// then) is checked as well.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "binary_run.hpp"
#include "file_bytes.hpp"
#include "sample_answers.hpp"
#include "temporary_directory.hpp"

namespace qelini {
namespace {

namespace fs = std::filesystem;

// What a directory holds of the settings and their copies; nullopt: absent.
struct Files {
    std::optional<std::string> settings{};
    std::optional<std::string> old_copy{};
    std::optional<std::string> partial{};
    bool stale = false;  // a killed run's temporary copy is there
};

// The temporary copy of a run killed long ago: no process has its number.
const std::string stale_copy = ".qel.ini.old.2147483647.0";

struct StartingState {
    const char* name;
    Files files;
};

const std::string earlier_old_copy = "gamemode 0\n" + testing::later_records;

const StartingState starting_states[] = {
    {"none", {}},
    {"empty", {.settings = ""}},
    {"complete", {.settings = testing::complete_settings}},
    {"incomplete", {.settings = testing::broken_off_settings}},
    {"none beside a complete qel.ini.old", {.old_copy = earlier_old_copy}},
    {"empty beside a complete qel.ini.old", {.settings = "", .old_copy = earlier_old_copy}},
    {"incomplete beside a complete qel.ini.old",
     {.settings = testing::broken_off_settings, .old_copy = earlier_old_copy}},
    {"complete beside a killed run's copy", {.settings = testing::complete_settings, .stale = true}},
};

// What a run is given and writes when it is not stopped: the dialogue on the
// preset answers, or --set changing one value of a complete file.
struct Mode {
    std::vector<std::string> arguments;
    std::string typed;
    std::string records;
};

const Mode dialogue_run{{}, testing::preset_answers, testing::preset_records};

std::string with_lagpeak_300(std::string settings) {
    const std::size_t at = settings.find("lagpeak 1000\n");
    return at == std::string::npos ? settings : settings.replace(at, 12, "lagpeak 300");
}

const Mode set_run{{"--set", "lagpeak=300"}, "", with_lagpeak_300(testing::complete_settings)};

const StartingState set_starting_states[] = {
    {"complete", {.settings = testing::complete_settings}},
    {"complete beside a complete qel.ini.old", {.settings = testing::complete_settings, .old_copy = earlier_old_copy}},
};

std::optional<std::string> read_if_there(const fs::path& path) {
    if (!fs::is_regular_file(fs::symlink_status(path))) {
        return std::nullopt;
    }
    return testing::slurp(path);
}

void lay_out(const fs::path& dir, const Files& files) {
    const std::pair<const char*, const std::optional<std::string>*> named[] = {
        {"qel.ini", &files.settings}, {"qel.ini.old", &files.old_copy}, {"qel.ini.partial", &files.partial}};
    for (const auto& [name, bytes] : named) {
        if (*bytes) {
            testing::put(dir / name, **bytes);
        }
    }
    if (files.stale) {
        testing::put(dir / stale_copy, "gamemode 0\n");
    }
}

// One run of the program under strace, with a SIGTERM made pending at the
// `nth` call of `call` (none when `call` is empty).
struct TracedRun {
    int status = -1;
    std::string trace;
    std::string errors;
    Files files;
    std::vector<std::string> other_names;
};

// A traced run under way, in a directory of its own.
struct StartedRun {
    std::string call;
    int nth = 0;
    std::unique_ptr<testing::TemporaryDirectory> work;
    pid_t child = -1;
};

StartedRun start_traced(const Mode& mode, const StartingState& state, bool errors_closed, const std::string& call,
                        int nth) {
    StartedRun started{call, nth, std::make_unique<testing::TemporaryDirectory>("qelini-stop-sweep"), -1};
    const testing::TemporaryDirectory& work = *started.work;
    const fs::path run_dir = work / "run";
    fs::create_directory(run_dir);
    lay_out(run_dir, state.files);
    testing::put(work / "typed", mode.typed);
    std::vector<std::string> command = {"strace", "-f", "-qq", "-s", "65536", "-o", (work / "trace").string()};
    if (!call.empty()) {
        command.push_back("-e");
        command.push_back("inject=" + call + ":signal=SIGTERM:when=" + std::to_string(nth));
    }
    for (const std::string& word : testing::program_command()) {
        command.push_back(word);
    }
    command.insert(command.end(), mode.arguments.begin(), mode.arguments.end());
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGTERM, SIG_DFL);
        const int typed = open((work / "typed").c_str(), O_RDONLY);
        const int null = open("/dev/null", O_WRONLY);
        const int errors = open((work / "errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (typed < 0 || null < 0 || errors < 0 || dup2(typed, 0) < 0 || dup2(null, 1) < 0 || dup2(errors, 2) < 0 ||
            chdir(run_dir.c_str()) != 0) {
            _exit(126);
        }
        std::vector<char*> argv;
        for (auto& word : command) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        // The leak checker cannot work under a tracer; a sanitized build is
        // swept with the rest of its checks.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        const std::string options = std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        if (errors_closed) {
            // strace, silenced by -qq, hands the program a closed descriptor 2.
            close(2);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    started.child = child;
    return started;
}

TracedRun finish_traced(const StartedRun& started) {
    const fs::path run_dir = *started.work / "run";
    const testing::TemporaryDirectory& work = *started.work;
    int wait_status = 0;
    waitpid(started.child, &wait_status, 0);
    TracedRun run;
    run.status = testing::status_of(wait_status);
    run.trace = testing::with_directory_shown(testing::slurp(work / "trace"), run_dir);
    run.errors = testing::with_directory_shown(testing::slurp(work / "errors"), run_dir);
    run.files = {read_if_there(run_dir / "qel.ini"), read_if_there(run_dir / "qel.ini.old"),
                 read_if_there(run_dir / "qel.ini.partial"), fs::exists(fs::symlink_status(run_dir / stale_copy))};
    for (const auto& entry : fs::directory_iterator(run_dir)) {
        const std::string name = entry.path().filename().string();
        if (name != "qel.ini" && name != "qel.ini.old" && name != "qel.ini.partial" && name != stale_copy) {
            run.other_names.push_back(name);
        }
    }
    return run;
}

// The sweep's runs are independent: a few at a time.
constexpr std::size_t runs_at_once = 4;

// The name of the call a trace's line shows, after the process id; empty
// for a line of strace's own (a signal, an exit).
std::string call_name(const std::string& line) {
    const std::size_t start = line.find_first_not_of("0123456789 ");
    const std::size_t open = line.find('(', start);
    if (start == std::string::npos || open == std::string::npos || line.compare(start, 3, "---") == 0 ||
        line.compare(start, 3, "+++") == 0) {
        return "";
    }
    return line.substr(start, open - start);
}

// The calls of each name in a run, from a trace of it: how many in all, and
// how many came before the program's own first call (its look at standard
// input, before it opens anything).
struct CallCounts {
    int made = 0;
    int before_main = 0;
};

std::map<std::string, CallCounts> calls_made(const std::string& trace) {
    std::map<std::string, CallCounts> counts;
    bool in_main = false;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const std::string name = call_name(line);
        if (name.empty()) {
            continue;
        }
        in_main = in_main || line.find("fcntl(0, F_GETFD") != std::string::npos;
        CallCounts& count = counts[name];
        ++count.made;
        count.before_main += in_main ? 0 : 1;
    }
    return counts;
}

// The C string strace shows, unescaped (it escapes \n, \t, \", \\ and the
// rest as octal).
std::string unescaped(const std::string& shown) {
    std::string text;
    for (std::size_t at = 0; at < shown.size(); ++at) {
        if (shown[at] != '\\' || at + 1 == shown.size()) {
            text += shown[at];
            continue;
        }
        const char next = shown[++at];
        if (next == 'n') {
            text += '\n';
        } else if (next == 't') {
            text += '\t';
        } else if (next >= '0' && next <= '7') {
            int value = 0;
            for (int digits = 0; digits < 3 && at < shown.size() && shown[at] >= '0' && shown[at] <= '7'; ++digits) {
                value = value * 8 + (shown[at++] - '0');
            }
            --at;
            text += static_cast<char>(value);
        } else {
            text += next;
        }
    }
    return text;
}

// The last stop line the run wrote on descriptor 2, without "qelini: " and
// the line end; nullopt when it wrote none.
std::optional<std::string> stop_line_written(const std::string& trace) {
    const std::string marker = "write(2, \"qelini: stopped";
    const std::size_t at = trace.rfind(marker);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t start = at + std::string("write(2, \"").size();
    const std::size_t end = trace.find("\", ", start);
    std::string line = unescaped(trace.substr(start, end - start));
    if (line.size() < 10 || line.back() != '\n') {
        return "(cut) " + line;
    }
    return line.substr(std::string("qelini: ").size(), line.size() - std::string("qelini: ").size() - 1);
}

// Whether a write of all of `records` returned before the call at which the
// stop was taken (the call just before strace shows the signal), and that
// call is not the allocator's: after that write the program asks the system
// for nothing before it says the file holds the new settings.
bool records_written_before_the_stop(const std::string& trace, const std::string& records) {
    std::vector<std::string> calls;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("--- SIGTERM") != std::string::npos) {
            break;
        }
        if (!call_name(line).empty()) {
            calls.push_back(line);
        }
    }
    if (calls.empty()) {
        return false;
    }
    const std::string stopped_at = call_name(calls.back());
    for (const char* allocator : {"brk", "mmap", "munmap", "mremap", "mprotect", "madvise"}) {
        if (stopped_at == allocator) {
            return false;
        }
    }
    calls.pop_back();
    const std::string returned = ", " + std::to_string(records.size()) + ") = " + std::to_string(records.size());
    for (const std::string& line : calls) {
        const std::size_t open = line.find('(');
        const std::size_t start = line.find('"', open);
        const std::size_t end = line.rfind("\", ");
        if (call_name(line) == "write" && start != std::string::npos && end != std::string::npos && end > start &&
            line.compare(end + 1, returned.size(), returned) == 0 &&
            unescaped(line.substr(start + 1, end - start - 1)) == records) {
            return true;
        }
    }
    return false;
}

// The rules: what each phrase of the line claims, checked on what was found.
// `start` is the directory before the run, `found` after it.
void check_where(const std::string& where, const Files& start, const Files& found) {
    if (where == "there was no earlier qel.ini in {dir}") {
        EXPECT_FALSE(start.settings) << "there was a qel.ini";
        EXPECT_EQ(found.old_copy, start.old_copy) << "qel.ini.old changed";
        EXPECT_EQ(found.partial, start.partial) << "qel.ini.partial changed";
    } else if (where == "qel.ini in {dir} was empty before this run") {
        EXPECT_EQ(start.settings, "") << "qel.ini was not empty";
        EXPECT_EQ(found.old_copy, start.old_copy) << "qel.ini.old changed";
        EXPECT_EQ(found.partial, start.partial) << "qel.ini.partial changed";
    } else if (where ==
               "the earlier settings are kept in qel.ini.old in {dir} (mv qel.ini.old qel.ini brings them back)") {
        EXPECT_EQ(found.old_copy, start.settings) << "qel.ini.old does not hold the earlier settings";
        EXPECT_EQ(found.partial, start.partial) << "qel.ini.partial changed";
    } else if (where ==
               "the incomplete settings qel.ini held before are kept in qel.ini.partial in {dir} (mv "
               "qel.ini.partial qel.ini brings them back)") {
        EXPECT_EQ(found.partial, start.settings) << "qel.ini.partial does not hold the earlier settings";
        EXPECT_EQ(found.old_copy, start.old_copy) << "qel.ini.old changed";
    } else {
        ADD_FAILURE() << "no rule for where the settings are: " << where;
    }
}

bool starts_with(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool ends_with(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Whether the run must say that qel.ini.old holds the last complete
// settings: it held them, and qel.ini held none, so the run leaves it alone.
bool must_name_last_complete(const Files& start) {
    return start.old_copy == earlier_old_copy && start.settings != testing::complete_settings;
}

// Takes the phrase on the last complete settings off the end of `line`, and
// checks what it claims: qel.ini.old held complete settings before the run
// and holds them still. True when the line had it.
bool take_last_complete(std::string& line, const Files& start, const Files& found) {
    const std::string phrase =
        "; the last complete settings are in qel.ini.old in {dir} (mv qel.ini.old qel.ini brings them back)";
    if (!ends_with(line, phrase)) {
        return false;
    }
    line.resize(line.size() - phrase.size());
    EXPECT_EQ(start.old_copy, earlier_old_copy) << "qel.ini.old held no complete settings";
    EXPECT_EQ(found.old_copy, start.old_copy) << "qel.ini.old changed";
    return true;
}

bool is_prefix_of(const std::optional<std::string>& part, const std::string& whole) {
    return part && whole.compare(0, part->size(), *part) == 0;
}

// `copy_begun`: the run had begun to make its copy of qel.ini (it had read
// the file and knows what it holds) when it was stopped;
// `records_written_before`: the new settings were written whole before it.
void check_line(const Mode& mode, std::string line, const Files& start, const Files& found, bool copy_begun,
                bool records_written_before) {
    // The killed run's copy is named from the instant it is removed.
    const std::string removal =
        "; removed " + stale_copy + " in {dir}, left by runs that were killed while they copied qel.ini";
    const bool removal_told = ends_with(line, removal);
    if (removal_told) {
        line.resize(line.size() - removal.size());
    }
    EXPECT_EQ(removal_told, start.stale && !found.stale)
        << "the line does not say what became of the killed run's copy";
    const bool last_complete = take_last_complete(line, start, found);
    const std::string unchanged = "stopped before qel.ini in {dir} was changed; it is as it was";
    const std::string copied = "stopped before qel.ini in {dir} was emptied; it is as it was, and ";
    const std::string emptying = "stopped; qel.ini may already be empty; ";
    const std::string written = "stopped; qel.ini holds only the answers written before the stop; ";
    const std::string written_cut =
        "stopped; qel.ini holds only the answers written before the stop, and its last line may be cut; ";
    const std::string set_writing = "stopped; qel.ini may already be empty or hold only part of the new settings; ";
    const std::string set_written = "stopped; qel.ini holds the new settings; ";
    if (line == unchanged) {
        if (copy_begun) {
            EXPECT_EQ(last_complete, must_name_last_complete(start))
                << "the line does not say where the last complete settings are";
        }
        EXPECT_EQ(found.settings, start.settings) << "qel.ini changed";
        EXPECT_EQ(found.old_copy, start.old_copy) << "qel.ini.old changed";
        EXPECT_EQ(found.partial, start.partial) << "qel.ini.partial changed";
    } else if (starts_with(line, copied)) {
        EXPECT_EQ(found.settings, start.settings) << "qel.ini changed";
        const std::string target = line.substr(copied.size(), line.find(' ', copied.size()) - copied.size());
        EXPECT_EQ(line, copied + target + " now holds a copy of it");
        EXPECT_EQ(last_complete, target == "qel.ini.partial" && must_name_last_complete(start))
            << "the line does not say where the last complete settings are";
        if (target == "qel.ini.old") {
            EXPECT_EQ(found.old_copy, start.settings) << "qel.ini.old is no copy of qel.ini";
            EXPECT_EQ(found.partial, start.partial) << "qel.ini.partial changed";
        } else {
            EXPECT_EQ(target, "qel.ini.partial");
            EXPECT_EQ(found.partial, start.settings) << "qel.ini.partial is no copy of qel.ini";
            EXPECT_EQ(found.old_copy, start.old_copy) << "qel.ini.old changed";
        }
    } else if (starts_with(line, emptying)) {
        EXPECT_TRUE(found.settings == start.settings || found.settings == "") << "qel.ini neither as it was nor empty";
        EXPECT_EQ(last_complete, must_name_last_complete(start))
            << "the line does not say where the last complete settings are";
        check_where(line.substr(emptying.size()), start, found);
    } else if (starts_with(line, written) || starts_with(line, written_cut)) {
        const bool may_be_cut = starts_with(line, written_cut);
        EXPECT_TRUE(is_prefix_of(found.settings, mode.records)) << "qel.ini holds more than the answers written";
        EXPECT_TRUE(may_be_cut || !found.settings || found.settings->empty() || found.settings->back() == '\n')
            << "qel.ini ends in a cut line that the line does not tell of";
        // Of a run that creates qel.ini, the line set at the creation comes
        // before the run looks at qel.ini.old.
        if (start.settings || !must_name_last_complete(start)) {
            EXPECT_EQ(last_complete, must_name_last_complete(start))
                << "the line does not say where the last complete settings are";
        }
        check_where(line.substr(may_be_cut ? written_cut.size() : written.size()), start, found);
    } else if (starts_with(line, set_writing)) {
        EXPECT_TRUE(found.settings == start.settings || is_prefix_of(found.settings, mode.records))
            << "qel.ini neither as it was nor part of the new settings";
        EXPECT_FALSE(records_written_before) << "the new settings were written whole before the stop";
        check_where(line.substr(set_writing.size()), start, found);
    } else if (starts_with(line, set_written)) {
        EXPECT_EQ(found.settings, mode.records) << "qel.ini does not hold the new settings";
        check_where(line.substr(set_written.size()), start, found);
    } else {
        ADD_FAILURE() << "no rule for the stop line: " << line;
    }
}

// What a run that was not stopped leaves: the records, and the copy its
// starting state calls for.
void check_complete_run(const Mode& mode, const StartingState& state, const Files& found) {
    EXPECT_EQ(found.settings, mode.records);
    EXPECT_FALSE(found.stale) << "the killed run's copy was left";
    const Files& start = state.files;
    if (start.settings && *start.settings == testing::complete_settings) {
        EXPECT_EQ(found.old_copy, start.settings);
    } else if (start.settings && !start.settings->empty()) {
        EXPECT_EQ(found.partial, start.settings);
        EXPECT_EQ(found.old_copy, start.old_copy);
    } else {
        EXPECT_EQ(found.old_copy, start.old_copy);
        EXPECT_EQ(found.partial, start.partial);
    }
}

// Checks one run of the sweep; true when it was stopped.
bool check_stopped_run(const Mode& mode, const StartingState& state, bool errors_closed, const TracedRun& run) {
    EXPECT_TRUE(run.other_names.empty()) << "left behind: " << run.other_names.front();
    if (run.status == 0) {
        check_complete_run(mode, state, run.files);
        return false;
    }
    EXPECT_EQ(run.status, 128 + SIGTERM) << run.errors;
    const std::optional<std::string> line = stop_line_written(run.trace);
    if (!line) {
        // Stopped before it had a line to say: nothing changed.
        EXPECT_EQ(run.files.settings, state.files.settings);
        EXPECT_EQ(run.files.old_copy, state.files.old_copy);
        EXPECT_EQ(run.files.partial, state.files.partial);
        EXPECT_EQ(run.files.stale, state.files.stale);
        return true;
    }
    if (!errors_closed) {
        const std::string said = "qelini: " + *line + "\n";
        EXPECT_TRUE(run.errors.size() >= said.size() &&
                    run.errors.compare(run.errors.size() - said.size(), said.size(), said) == 0)
            << "standard error does not end with the line written: " << run.errors;
    }
    // The copy is made without a name, or under a temporary name of its own.
    const bool copy_begun = run.trace.find("O_TMPFILE") != std::string::npos ||
                            run.trace.find(".qel.ini.old.") != std::string::npos ||
                            run.trace.find(".qel.ini.partial.") != std::string::npos;
    check_line(mode, *line, state.files, run.files, copy_begun,
               records_written_before_the_stop(run.trace, mode.records));
    return true;
}

// A sanitized build makes some hundreds of calls of its runtime's before the
// program starts, where a stop can only kill it; it is swept from the
// program's own first call on, any other build at every call of the run.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool from_main_only = true;
#else
constexpr bool from_main_only = false;
#endif

// Sweeps `mode` from each of `states`; the number of runs that were stopped.
template <std::size_t count>
int sweep(const Mode& mode, const StartingState (&states)[count]) {
    int stops = 0;
    for (const StartingState& state : states) {
        for (const bool errors_closed : {false, true}) {
            SCOPED_TRACE(std::string(state.name) + (errors_closed ? ", standard error closed" : ""));
            const TracedRun whole = finish_traced(start_traced(mode, state, errors_closed, "", 0));
            EXPECT_EQ(whole.status, 0) << whole.errors;
            check_complete_run(mode, state, whole.files);
            const std::map<std::string, CallCounts> counts = calls_made(whole.trace);
            EXPECT_GT(counts.size(), 10U) << "the trace was not read";
            std::vector<std::pair<std::string, int>> stops_at;
            for (const auto& [call, calls] : counts) {
                for (int nth = from_main_only ? calls.before_main + 1 : 1; nth <= calls.made; ++nth) {
                    stops_at.emplace_back(call, nth);
                }
            }
            std::deque<StartedRun> under_way;
            for (std::size_t next = 0; next < stops_at.size() || !under_way.empty();) {
                if (next < stops_at.size() && under_way.size() < runs_at_once) {
                    under_way.push_back(
                        start_traced(mode, state, errors_closed, stops_at[next].first, stops_at[next].second));
                    ++next;
                    continue;
                }
                const StartedRun started = std::move(under_way.front());
                under_way.pop_front();
                SCOPED_TRACE("SIGTERM at " + started.call + " #" + std::to_string(started.nth));
                const TracedRun run = finish_traced(started);
                stops += check_stopped_run(mode, state, errors_closed, run) ? 1 : 0;
            }
        }
    }
    return stops;
}

bool strace_can_follow() {
    if (const char* emulator = std::getenv("QELINI_EMULATOR"); emulator != nullptr && *emulator != '\0') {
        return false;
    }
    return true;
}

TEST(StopSweep, TheStopLineAndTheFilesAgreeAtEveryCall) {
    if (!strace_can_follow()) {
        GTEST_SKIP() << "strace follows Linux programs";
    }
    ASSERT_EQ(std::system("strace -V >/dev/null 2>&1"), 0) << "the sweep needs strace (.ci/run installs it)";
    EXPECT_GT(sweep(dialogue_run, starting_states), 0) << "no run was stopped";
}

// --set changes its file as a run does: its stop line is as true.
TEST(StopSweep, ASetsStopLineAndItsFilesAgreeAtEveryCall) {
    if (!strace_can_follow()) {
        GTEST_SKIP() << "strace follows Linux programs";
    }
    ASSERT_EQ(std::system("strace -V >/dev/null 2>&1"), 0) << "the sweep needs strace (.ci/run installs it)";
    EXPECT_GT(sweep(set_run, set_starting_states), 0) << "no run was stopped";
}

}  // namespace
}  // namespace qelini
