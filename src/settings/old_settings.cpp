#include "settings/old_settings.hpp"

#include <cerrno>

#include "settings/problem_text.hpp"
#include "settings/settings_reader.hpp"
#include "system/descriptors.hpp"
#include "system/signals.hpp"

namespace qelini {
namespace {

constexpr unsigned name_attempts = 100;  // names of the run's own taken by others

// Reads the whole file, at most `limit` + 1 bytes; 0 or the errno.
int read_all(int descriptor, std::size_t limit, std::string& text) {
    text.resize(limit + 1);
    std::size_t done = 0;
    while (done < text.size()) {
        std::size_t got = 0;
        if (const int error = os::read_at(descriptor, text.data() + done, text.size() - done, done, got); error != 0) {
            return error;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    text.resize(done);
    return 0;
}

// Gives `make` names of the run's own, hidden beside the copy, until one is
// free; the handler of Ctrl-C and SIGTERM removes the name taken. 0 or the
// errno of the last try.
template <typename Make>
int take_temporary_name(const os::Directory& directory, const std::string& target, std::string& temporary, Make make) {
    int error = EEXIST;
    for (unsigned attempt = 0; attempt < name_attempts && error == EEXIST; ++attempt) {
        temporary = "." + target + "." + std::to_string(os::process_id()) + "." + std::to_string(attempt);
        os::remove_when_stopped(directory.descriptor.get(), temporary);
        error = make(temporary);
        if (error != 0) {
            os::keep_when_stopped();
        }
    }
    if (error != 0) {
        temporary.clear();  // not the run's own
    }
    return error;
}

// Writes `text` to a new file named `temporary` once it is complete: a file
// without a name, linked in at the end, where the system allows it, else one
// created under that name. 0 or the errno.
int write_copy(const os::Directory& directory, const std::string& target, const std::string& text,
               const os::FileFacts& like, std::string& temporary, bool unnamed_allowed, const os::CopyCalls& calls) {
    os::UniqueDescriptor copy;
    const bool unnamed = unnamed_allowed && calls.create_unnamed_file(directory, copy) == 0;
    if (!unnamed) {
        const int error = take_temporary_name(directory, target, temporary, [&](const std::string& name) {
            return calls.create_new_file(directory, name, copy);
        });
        if (error != 0) {
            return error;
        }
    }
    int error = os::write_all(copy.get(), text.data(), text.size(), calls.write);
    if (error == 0) {
        error = calls.give_owner_and_mode(copy.get(), like);
    }
    if (error == 0) {
        error = calls.sync_file(copy.get());
    }
    if (error == 0 && unnamed) {
        error = take_temporary_name(directory, target, temporary, [&](const std::string& name) {
            return calls.link_unnamed_file(copy.get(), directory, name);
        });
        if (error != 0) {
            // No way to name it here (no /proc, no right to link any file):
            // the named way works for every account.
            return write_copy(directory, target, text, like, temporary, false, calls);
        }
    }
    if (error == 0) {
        error = os::close_file(copy, calls.close);
    }
    return error;
}

std::string bring_back(const std::string& copy, const std::string& name) {
    return "mv " + copy + " " + name + " brings them back";
}

// The end of every refusal: the ways on.
std::string ways_on(const std::string& name) {
    return "keep " + name + " elsewhere and empty it (: > " + name + ") to go on";
}

}  // namespace

std::string old_settings_name(const std::string& name) { return name + ".old"; }
std::string partial_settings_name(const std::string& name) { return name + ".partial"; }

KeptSettings keep_old_settings(const os::OpenedSettingsFile& opened, const std::string& directory,
                               const os::CopyCalls& calls) {
    KeptSettings kept;
    const std::string& name = opened.name;
    const std::string in = " in " + directory;
    if (!opened.facts.regular) {
        return kept;
    }
    if (opened.created) {
        kept.whereabouts = "there was no earlier " + name + in;
        return kept;
    }
    if (opened.facts.size == 0) {
        kept.whereabouts = name + in + " was empty before this run";
        return kept;
    }
    if (opened.facts.size > settings_size_limit) {
        kept.refusal = "it is " + std::to_string(opened.facts.size) + " bytes long, more than any settings file (" +
                       std::to_string(settings_size_limit) + " bytes at most), so it is neither copied nor emptied; " +
                       ways_on(name);
        return kept;
    }
    std::string text;
    os::UniqueDescriptor reader;
    int error = os::open_for_reading(opened.found_in, opened.found_name, opened.facts, reader);
    if (error == 0) {
        error = read_all(reader.get(), settings_size_limit, text);
    }
    if (error != 0) {
        kept.refusal = "what it holds cannot be read to be kept (" + failure_text(error) + "), so it is not emptied; " +
                       ways_on(name);
        return kept;
    }
    if (text.size() > settings_size_limit) {
        kept.refusal = "it grew past " + std::to_string(settings_size_limit) +
                       " bytes while it was being kept, more than any settings file, so it is not emptied; " +
                       ways_on(name);
        return kept;
    }
    const bool complete = is_complete(text);
    const std::string target = complete ? old_settings_name(name) : partial_settings_name(name);
    std::string temporary;
    error = write_copy(opened.directory, target, text, opened.facts, temporary, true, calls);
    if (error == 0) {
        error = calls.rename_replacing(opened.directory, temporary, target);
    }
    if (error != 0) {
        if (!temporary.empty()) {
            os::remove_name(opened.directory, temporary);
        }
        os::keep_when_stopped();
        kept.refusal = "what it holds cannot be kept in " + target + " (" + failure_text(error) +
                       "), so it is left as it was; free some space, move what is in the way of " + target + ", or " +
                       ways_on(name);
        return kept;
    }
    os::keep_when_stopped();
    if (complete) {
        kept.notes.push_back("the old settings were kept in " + target + in + " (" + bring_back(target, name) + ")");
        kept.whereabouts = "the earlier settings are kept in " + target + in + " (" + bring_back(target, name) + ")";
    } else {
        os::FileFacts earlier{};
        const bool old_copy = os::facts_at(opened.directory, old_settings_name(name), earlier) == 0;
        kept.notes.push_back(name + in + " held settings that are not complete; they were kept in " + target + " (" +
                             bring_back(target, name) + ")" +
                             (old_copy ? "; " + old_settings_name(name) + " was left as it was" : ""));
        kept.whereabouts = "the incomplete settings " + name + " held before are kept in " + target + in + " (" +
                           bring_back(target, name) + ")";
    }
    if (const int synced = os::sync_directory(opened.directory); synced != 0) {
        kept.notes.push_back("the directory of " + target + ", " + directory + ", could not be synced (" +
                             failure_text(synced) + "); the copy is whole, but a crash now could lose its name");
    }
    return kept;
}

}  // namespace qelini
