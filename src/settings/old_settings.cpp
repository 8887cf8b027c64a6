#include "settings/old_settings.hpp"

#include <cerrno>

#include "settings/problem_text.hpp"
#include "settings/settings_reader.hpp"
#include "settings/settings_text.hpp"
#include "system/descriptors.hpp"
#include "system/signals.hpp"

namespace qelini {
namespace {

using Found = OldSettingsFinding::Kind;

constexpr unsigned name_attempts = 100;  // names of the run's own taken by others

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
        copy.name = "." + target + "." + std::to_string(os::process_id()) + "." + std::to_string(attempt);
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

int commit(const os::Directory& directory, TemporaryCopy& copy, const std::string& target) {
    const int error = os::rename_replacing(directory, copy.name, target);
    if (error == 0) {
        copy.name.clear();
        os::keep_when_stopped();
    }
    return error;
}

void abandon(const os::Directory& directory, TemporaryCopy& copy) {
    if (!copy.name.empty()) {
        os::remove_name(directory, copy.name);
        copy.name.clear();
    }
    os::keep_when_stopped();
}

}  // namespace

std::string old_settings_name(const std::string& name) { return name + ".old"; }
std::string partial_settings_name(const std::string& name) { return name + ".partial"; }

KeptSettings keep_old_settings(const os::OpenedSettingsFile& opened, const std::string& directory) {
    KeptSettings kept;
    OldSettingsFinding finding{.kind = Found::no_earlier_file, .name = opened.name, .directory = directory};
    const auto say = [&](Found kind) {
        finding.kind = kind;
        return old_settings_text(finding);
    };
    if (!opened.facts.regular) {
        return kept;
    }
    if (opened.created) {
        kept.whereabouts = say(Found::no_earlier_file);
        return kept;
    }
    if (opened.facts.size == 0) {
        kept.whereabouts = say(Found::empty_before);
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
        kept.refusal =
            say(read.problem.kind == os::FileProblem::Kind::too_large ? Found::grew_while_read : Found::unreadable);
        return kept;
    }
    return keep_read_settings(opened, directory, read.bytes);
}

KeptSettings keep_read_settings(const os::OpenedSettingsFile& opened, const std::string& directory,
                                const std::string& bytes) {
    KeptSettings kept;
    OldSettingsFinding finding{.kind = Found::no_earlier_file, .name = opened.name, .directory = directory};
    const auto say = [&](Found kind) {
        finding.kind = kind;
        return old_settings_text(finding);
    };
    const bool complete = is_complete(bytes);
    finding.target = complete ? old_settings_name(opened.name) : partial_settings_name(opened.name);
    TemporaryCopy copy;
    int error = make(opened.directory, finding.target, bytes, opened.facts, copy);
    if (error == 0) {
        error = commit(opened.directory, copy, finding.target);
    }
    if (error != 0) {
        abandon(opened.directory, copy);
        finding.error = error;
        kept.refusal = say(Found::not_kept);
        return kept;
    }
    if (complete) {
        kept.notes.push_back(say(Found::kept));
        kept.whereabouts = say(Found::kept_where);
    } else {
        os::FileFacts earlier{};
        if (os::facts_at(opened.directory, old_settings_name(opened.name), earlier) == 0) {
            finding.old_copy = old_settings_name(opened.name);
        }
        kept.notes.push_back(say(Found::kept_incomplete));
        kept.whereabouts = say(Found::kept_incomplete_where);
    }
    if (const int synced = os::sync_directory(opened.directory); synced != 0) {
        finding.error = synced;
        kept.notes.push_back(say(Found::directory_not_synced));
    }
    return kept;
}

}  // namespace qelini
