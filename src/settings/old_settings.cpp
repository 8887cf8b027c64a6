#include "settings/old_settings.hpp"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>

#include "settings/problem_text.hpp"
#include "settings/settings_reader.hpp"
#include "settings/settings_text.hpp"
#include "system/descriptors.hpp"
#include "system/signals.hpp"

namespace qelini {
namespace {

using Found = OldSettingsFinding::Kind;

constexpr unsigned name_attempts = 100;  // names of the run's own taken by others

std::string temporary_name(const std::string& target, unsigned long process, unsigned attempt) {
    return "." + target + "." + std::to_string(process) + "." + std::to_string(attempt);
}

// A copy beside the settings file, made under a name of the run's own,
// then committed (renamed over its target) or abandoned (its name removed).
// The handler of Ctrl-C and SIGTERM removes the name while it is the run's.
struct TemporaryCopy {
    std::string name;  // empty while it has none of the run's own
};

// Gives `make` names of the run's own, hidden beside the target, until one
// is free. 0 or the errno of the last try.
template <typename Make>
int take_temporary_name(const os::Directory& directory, const std::string& target, TemporaryCopy& copy, Make make) {
    int error = EEXIST;
    for (unsigned attempt = 0; attempt < name_attempts && error == EEXIST; ++attempt) {
        copy.name = temporary_name(target, os::process_id(), attempt);
        // The name is the handler's to remove from the instant it exists.
        const os::StopsHeld held;
        os::remove_when_stopped(directory.descriptor.get(), copy.name);
        error = make(copy.name);
        if (error != 0) {
            os::keep_when_stopped();
        }
    }
    if (error != 0) {
        copy.name.clear();  // not the run's own
    }
    return error;
}

// The bytes, then the owner and mode of `like`, then the sync.
int fill(int file, const std::string& text, const os::FileFacts& like) {
    int error = os::write_all(file, text.data(), text.size());
    if (error == 0) {
        error = os::give_owner_and_mode(file, like);
    }
    if (error == 0) {
        error = os::sync_file(file);
    }
    return error;
}

// Makes the copy of `text`, complete before it has a name: a file without a
// name, linked in at the end, where the system allows it; else, or when it
// cannot be named here (no /proc, no right to link any file), one created
// under its name, which works for every account. 0 or the errno.
int make(const os::Directory& directory, const std::string& target, const std::string& text, const os::FileFacts& like,
         TemporaryCopy& copy) {
    for (const bool unnamed : {true, false}) {
        os::UniqueDescriptor file;
        if (unnamed) {
            if (os::create_unnamed_file(directory, file) != 0) {
                continue;
            }
        } else if (const int error = take_temporary_name(
                       directory, target, copy,
                       [&](const std::string& name) { return os::create_new_file(directory, name, file); });
                   error != 0) {
            return error;
        }
        if (const int error = fill(file.get(), text, like); error != 0) {
            return error;
        }
        if (unnamed && take_temporary_name(directory, target, copy, [&](const std::string& name) {
                           return os::link_unnamed_file(file.get(), directory, name);
                       }) != 0) {
            continue;
        }
        return os::close_descriptor(file.release());
    }
    return EOPNOTSUPP;  // not reached: the named way always answers
}

// Renames the copy over `target`; a stop meanwhile waits for `stop_line`,
// which says the copy is there.
int commit(const os::Directory& directory, TemporaryCopy& copy, const std::string& target,
           const std::string& stop_line) {
    const os::StopsHeld held;
    const int error = os::rename_replacing(directory, copy.name, target);
    if (error == 0) {
        copy.name.clear();
        os::keep_when_stopped();
        os::set_stop_line(stop_line);
    }
    return error;
}

void abandon(const os::Directory& directory, TemporaryCopy& copy) {
    const os::StopsHeld held;
    if (!copy.name.empty()) {
        os::remove_name(directory, copy.name);
        copy.name.clear();
    }
    os::keep_when_stopped();
}

// The number in `text` as a run writes it: decimal digits, no leading zero.
bool read_number(std::string_view text, unsigned long& number) {
    if (text.empty() || text.size() > 19 || (text.size() > 1 && text.front() == '0')) {
        return false;
    }
    number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    return true;
}

// The process number in `name` when it is a temporary name a run gives the
// copy `target` (".TARGET.PID.N"), exactly; 0 when it is not.
unsigned long temporary_name_owner(const std::string& name, const std::string& target) {
    // ".TARGET." looked at in place: most names in a directory are no such name.
    const std::string_view found = name;
    if (found.size() < target.size() + 2 || found.front() != '.' || found.substr(1, target.size()) != target ||
        found[target.size() + 1] != '.') {
        return 0;
    }
    const std::string_view rest = found.substr(target.size() + 2);
    const std::size_t dot = rest.find('.');
    unsigned long process = 0;
    unsigned long attempt = 0;
    if (dot == std::string_view::npos || !read_number(rest.substr(0, dot), process) ||
        !read_number(rest.substr(dot + 1), attempt) || attempt >= name_attempts) {
        return 0;
    }
    return temporary_name(target, process, static_cast<unsigned>(attempt)) == name ? process : 0;
}

// Removes the temporary copies that runs killed before they could remove
// them left in the directory: regular files under a run's temporary name
// whose process is gone. The caller holds the lock on the settings file, and
// every run copies only while it holds it, so no run at work owns one. The
// file the run holds is never one of them, whatever its name (a link of
// root's may lead to it). Into `finding`: the first names removed, sorted,
// and how many in all; a directory full of them (planted) costs each
// removal the same, and its line stays short.
void remove_stale_copies(const os::Directory& directory, const std::string& name, const os::FileFacts& held,
                         OldSettingsFinding& finding) {
    constexpr std::size_t most_named = 10;
    std::vector<std::string>& named = finding.stale;
    std::vector<std::string> names;
    if (os::names_in(directory, names) != 0) {
        return;
    }
    std::sort(names.begin(), names.end());  // in an order of their own, not the directory's
    const std::string targets[] = {old_settings_name(name), partial_settings_name(name)};
    for (const std::string& found : names) {
        unsigned long owner = 0;
        for (const std::string& target : targets) {
            if (owner == 0) {
                owner = temporary_name_owner(found, target);
            }
        }
        os::FileFacts facts{};
        if (owner == 0 || os::facts_at(directory, found, facts) != 0 || !facts.regular || os::same_file(facts, held) ||
            !os::process_gone(owner)) {
            continue;
        }
        // Each removal whole, and told by the stop line, before a stop is
        // acted on; the note comes once all are done.
        const os::StopsHeld held;
        if (os::remove_name(directory, found) == 0) {
            ++finding.size;
            if (named.size() < most_named) {
                named.push_back(found);
            }
            finding.kind = Found::stale_copies_removed;
            os::set_stop_line_addition(old_settings_text(finding));
        }
    }
}

// A run that holds the lock removes what killed runs left before it makes its
// own copy, and says so through `say_now`, or in the notes without it.
void clear_stale_copies(const os::OpenedSettingsFile& opened, const std::string& directory,
                        const std::function<void(const std::string&)>& say_now, KeptSettings& kept) {
    os::set_stop_line_addition("");  // what an earlier run of this process removed is not this run's
    if (!opened.locked) {
        return;
    }
    OldSettingsFinding finding{.kind = Found::stale_copies_removed, .name = opened.name, .directory = directory};
    remove_stale_copies(opened.directory, opened.name, opened.facts, finding);
    if (finding.size == 0) {
        return;
    }
    if (say_now) {
        say_now(old_settings_text(finding));
    } else {
        kept.notes.push_back(old_settings_text(finding));
    }
}

// Whether the copy of complete settings beside the opened file holds them,
// read as every settings file is.
bool old_copy_complete(const os::OpenedSettingsFile& opened) {
    const os::ReadOutcome read = read_file_beside(opened.directory, old_settings_name(opened.name));
    return read.read && is_complete(read.bytes);
}

// Keeps `bytes` as the copy; `kept` may hold notes already.
KeptSettings copy_settings(const os::OpenedSettingsFile& opened, const std::string& directory, const std::string& bytes,
                           KeptSettings kept) {
    OldSettingsFinding finding{.kind = Found::no_earlier_file, .name = opened.name, .directory = directory};
    const auto say = [&](Found kind) {
        finding.kind = kind;
        return old_settings_text(finding);
    };
    const bool complete = is_complete(bytes);
    finding.target = complete ? old_settings_name(opened.name) : partial_settings_name(opened.name);
    // Through a link the file may be its copy's very name: the copy would
    // take the name, and the answers would go to a file that has none.
    os::FileFacts at_target{};
    if (opened.through_link && os::facts_at(opened.directory, finding.target, at_target) == 0 &&
        os::same_file(at_target, opened.facts)) {
        kept.refusal = say(Found::is_its_copy);
        return kept;
    }
    if (!complete) {
        // The copy of complete settings is left as it is: from now on every
        // line says where it is.
        os::FileFacts earlier{};
        if (os::facts_at(opened.directory, old_settings_name(opened.name), earlier) == 0) {
            finding.old_copy = old_settings_name(opened.name);
        }
        finding.old_copy_complete = old_copy_complete(opened);
        if (finding.old_copy_complete) {
            os::set_stop_line("qelini: " + say(Found::unchanged) + "\n");
        }
    }
    TemporaryCopy copy;
    int error = make(opened.directory, finding.target, bytes, opened.facts, copy);
    if (error == 0) {
        error = commit(opened.directory, copy, finding.target, "qelini: " + say(Found::copied_not_emptied) + "\n");
    }
    if (error != 0) {
        abandon(opened.directory, copy);
        finding.error = error;
        // Only the run's own hidden names are made new: every one of them
        // is there already (planted, as the run's number could be foreseen).
        if (error == EEXIST) {
            finding.stale = {temporary_name(finding.target, os::process_id(), 0),
                             temporary_name(finding.target, os::process_id(), name_attempts - 1)};
            kept.refusal = say(Found::names_taken);
        } else {
            kept.refusal = say(Found::not_kept);
        }
        return kept;
    }
    if (complete) {
        kept.notes.push_back(say(Found::kept));
        kept.whereabouts = say(Found::kept_where);
    } else {
        kept.notes.push_back(say(Found::kept_incomplete));
        kept.whereabouts = say(Found::kept_incomplete_where);
    }
    if (const int synced = os::sync_directory(opened.directory); synced != 0) {
        finding.error = synced;
        kept.notes.push_back(say(Found::directory_not_synced));
    }
    return kept;
}

}  // namespace

std::string old_settings_name(const std::string& name) { return name + ".old"; }
std::string partial_settings_name(const std::string& name) { return name + ".partial"; }

KeptSettings keep_old_settings(const os::OpenedSettingsFile& opened, const std::string& directory,
                               const std::function<void(const std::string&)>& say_now) {
    KeptSettings kept;
    OldSettingsFinding finding{.kind = Found::no_earlier_file, .name = opened.name, .directory = directory};
    const auto say = [&](Found kind) {
        finding.kind = kind;
        return old_settings_text(finding);
    };
    if (!opened.facts.regular) {
        return kept;
    }
    // Through a link the file may be one of its copies' very names, even one
    // the run has just created there: a later copy would take its name, or
    // the answers would be taken for the last complete settings.
    if (opened.through_link) {
        for (const std::string& copy : {old_settings_name(opened.name), partial_settings_name(opened.name)}) {
            os::FileFacts at_copy{};
            if (os::facts_at(opened.directory, copy, at_copy) == 0 && os::same_file(at_copy, opened.facts)) {
                finding.target = copy;
                kept.refusal = say(Found::is_its_copy);
                return kept;
            }
        }
    }
    clear_stale_copies(opened, directory, say_now, kept);
    if (opened.created || opened.facts.size == 0) {
        finding.old_copy_complete = old_copy_complete(opened);
        if (opened.created) {
            kept.notes.push_back(say(Found::writes_new_file));
        }
        kept.whereabouts = say(opened.created ? Found::no_earlier_file : Found::empty_before);
        return kept;
    }
    if (opened.facts.size > settings_size_limit) {
        finding.size = opened.facts.size;
        kept.refusal = say(Found::too_large);
        return kept;
    }
    const os::ReadOutcome read = read_opened_settings_file(opened);
    if (!read.read) {
        finding.error = read.problem.error;
        kept.refusal = say(read.problem.kind == os::FileProblem::Kind::too_large ? Found::grew_while_read
                           : read.problem.error == os::name_led_elsewhere        ? Found::name_changed
                                                                                 : Found::unreadable);
        return kept;
    }
    return copy_settings(opened, directory, read.bytes, std::move(kept));
}

KeptSettings keep_read_settings(const os::OpenedSettingsFile& opened, const std::string& directory,
                                const std::string& bytes) {
    KeptSettings kept;
    clear_stale_copies(opened, directory, nullptr, kept);
    return copy_settings(opened, directory, bytes, std::move(kept));
}

}  // namespace qelini
