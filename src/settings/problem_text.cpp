/*
 * Turns what the system layer and the copying of the old settings found into English clauses.
 * problem_text makes the file name fit to show, words the kinds it lists and passes the rest to
 * refusal_text, which also words the `cause` behind some of them. old_settings_text does the same
 * for the copy, adding commands for the admin through small helpers. One field can mean different
 * things: `count` is a number of names, links or bytes, a stream or a uid, depending on `kind`.
 * The code here stores nothing between calls, so they can come in any order.
 */
#include "settings/problem_text.hpp"

#include <cerrno>

#include "settings/limits.hpp"
#include "settings/old_settings.hpp"
#include "settings/quoted.hpp"
#include "settings/settings_file.hpp"
#include "system/descriptors.hpp"

namespace qelini {
namespace {

using Kind = os::FileProblem::Kind;

std::string uid_text(unsigned long long uid) { return "uid " + std::to_string(uid); }

// Uid 0 becomes "root"; another one, say 1000, becomes "uid 1000", with no look-up of an account
// name that could fail.
std::string account_text(unsigned long long uid) { return uid == 0 ? "root" : uid_text(uid); }

// Whose the file or its directory is, when another account's.
std::string other_owner_text(const os::FileProblem& problem, const std::string& name) {
    // Both notes start with a space and stand in parentheses, so they can follow the error text
    // directly; with `none` the result is empty and the sentence ends at the error. `name` must
    // already be in its shown form.
    switch (problem.other_owner) {
        case os::OtherOwner::the_file: return " (" + name + " belongs to " + account_text(problem.owner) + ")";
        case os::OtherOwner::its_directory: return " (the directory belongs to " + account_text(problem.owner) + ")";
        case os::OtherOwner::none: break;
    }
    return "";
}

// Worded to stand inside the parentheses that refusal_text opens after the directory's name.
// `owner` is read here as the directory's owner, so a kind that uses this text has to carry any
// other uid in another field.
std::string risk_text(const os::FileProblem& problem) {
    switch (problem.risk) {
        case os::DirectoryRisk::owned_by_another_user: return "owned by " + uid_text(problem.owner);
        case os::DirectoryRisk::writable_by_everyone: return "writable by every user";
        case os::DirectoryRisk::writable_by_its_group: return "writable by its group";
        case os::DirectoryRisk::none: break;
    }
    return "";
}

// A link met on the way: the name itself when `path` is empty.
std::string link_subject(const os::FileProblem& problem) {
    // The longer form ends in a comma because the callers continue with a clause about the link;
    // the short one runs straight on.
    return problem.path.empty() ? "it is a symbolic link"
                                : "it leads through the symbolic link " + shown_name(problem.path) + ",";
}

// Words the kinds that speak of the file as "it". problem_text calls it with the problem's own
// kind or with its `cause`, and the other fields are read according to the kind given here, not
// `problem.kind`. `name` arrives already shown: a second shown_name would turn 'a b' into '\'a
// b\''.
std::string refusal_text(Kind kind, const os::FileProblem& problem, const std::string& name) {
    switch (kind) {
        case Kind::none: return "";
        case Kind::call_failed: return failure_text(problem.error) + other_owner_text(problem, name);
        case Kind::current_directory_unopenable:
            return "cannot open the current directory: " + failure_text(problem.error);
        case Kind::root_unopenable: return "cannot open /: " + failure_text(problem.error);
        case Kind::unreachable: return "cannot reach " + shown_name(problem.path) + ": " + failure_text(problem.error);
        case Kind::link_of_another_user:
            // The word follows link_subject's comma: "it is a symbolic link that belongs to" with
            // an empty `path`, "it leads through the symbolic link a/b, which belongs to" with the
            // path a/b.
            return link_subject(problem) + (problem.path.empty() ? " that" : " which") + " belongs to another user (" +
                   uid_text(problem.owner) + "); it is not followed";
        case Kind::file_of_a_third_user:
            // Two accounts appear in this sentence, so `count` holds the uid of the file's owner
            // while `owner` stays the directory's, for risk_text. With count 1001, owner 1002 and
            // a directory owned by another user, it says "it belongs to uid 1001" and later "owned
            // by uid 1002".
            return "it belongs to " + account_text(problem.count) +
                   ", neither to this run's user nor to its directory's owner, and lies in a directory that another "
                   "user can change (" +
                   (problem.directory.empty() ? "the current directory" : shown_name(problem.directory)) + ", " +
                   risk_text(problem) + "): another account may have put it there; it is not written";
        case Kind::link_in_changeable_directory:
            // An empty `directory` stands for the current one, which has no name to show.
            return link_subject(problem) + " in a directory that another user can change (" +
                   (problem.directory.empty() ? "the current directory" : shown_name(problem.directory)) + ", " +
                   risk_text(problem) + "); it is not followed";
        case Kind::reparse_point: return "it is a symbolic link or junction; it is not followed";
        case Kind::too_many_links:
            return "it leads through more than " + std::to_string(problem.count) + " symbolic links";
        case Kind::link_unreadable:
            return "cannot read the symbolic link " + shown_name(problem.path) + ": " + failure_text(problem.error);
        case Kind::link_empty: return "the symbolic link " + shown_name(problem.path) + " is empty";
        case Kind::open_file_link:
            return (problem.path.empty() ? "it is" : "it leads through " + shown_name(problem.path) + ",") +
                   " a link of /proc to a file that a process has open; its text is no path to that file, so it is "
                   "not followed";
        case Kind::fifo_nobody_reads: return "it is a FIFO that nobody reads";
        case Kind::fifo_of_another_user:
            return "it is a FIFO that belongs to another user (" + uid_text(problem.owner) + ")";
        case Kind::hung_up_in_wait:
            return "a hang-up (SIGHUP) came while the run waited for the lease; it is as it was";
        case Kind::socket: return "it is a socket";
        case Kind::block_device: return "it is a block device";
        case Kind::device_without_driver: return "it is a device without a driver";
        case Kind::hard_links:
            return "it has " + std::to_string(problem.count) +
                   " names (hard links); writing it would change the file under its other names too";
        case Kind::is_directory: return failure_text(EISDIR);
        case Kind::standard_stream: {
            constexpr const char* streams[] = {"input", "output", "error"};
            // `count` is the number of the standard stream: 0 gives "input", 1 "output", 2
            // "error". The remainder keeps the index inside the array of three.
            return std::string("it is also the program's standard ") + streams[problem.count % 3];
        }
        case Kind::held_by_a_run: return "another run is writing it at this moment";
        case Kind::held_by_another_process: return "a lock is held on it by another process";
        case Kind::lock_failed: return "cannot lock it: " + failure_text(problem.error);
        case Kind::kept_changing: return "it kept changing while it was being opened";
        case Kind::read_fifo: return "it is a FIFO; only a regular file is read";
        case Kind::read_device: return "it is a device; only a regular file is read";
        case Kind::read_input_device:
            return "it is a device, neither a terminal nor /dev/null; only those, a pipe or a regular file are read";
        case Kind::read_socket: return "it is a socket; only a regular file is read";
        case Kind::read_not_regular: return "it is not a regular file";
        case Kind::read_pseudo_file_system:
            return "it is on " + problem.path + ", a file system of the kernel's own; only a settings file is read";
        case Kind::read_device_or_pipe: return "it is a device or a pipe; only a regular file is read";
        case Kind::size_unknown: return "its size cannot be found";
        case Kind::too_large:
            // `count` is in bytes, and the division drops a remainder: 16777216 gives 16, and a
            // limit that is no whole number of MiB is shown rounded down.
            return "it is larger than " + std::to_string(problem.count / (1024 * 1024)) +
                   " MiB; a settings file is far smaller";
        // problem_text words these kinds before it gets here, so they arrive only as a `cause`,
        // and then add nothing to the sentence. They are listed instead of caught by a default, so
        // a compiler that checks switches over enums can point out a kind added without a text.
        case Kind::deleted:
        case Kind::replaced:
        case Kind::replaced_refused:
        case Kind::not_cut:
        case Kind::moved_away:
        case Kind::removed:
        case Kind::link_gone:
        case Kind::leads_nowhere:
        case Kind::named_again:
        case Kind::leads_refused:
        case Kind::unchecked_name:
        case Kind::unchecked_link: break;
    }
    return "";
}

}  // namespace

std::string failure_text(int error) {
    // EMFILE is the limit of this process, ENFILE that of the whole system. Neither says anything
    // about the settings file, so the text puts the program first and keeps the system's words in
    // parentheses.
    if (error == EMFILE || error == ENFILE) {
        return "the program may not open another file (" + os::error_text(error) + ")";
    }
    return os::error_text(error);
}

std::string problem_text(const os::FileProblem& problem, const std::string& file_name) {
    // Made fit to show once, here; the sentences below and refusal_text use this form as it is.
    const std::string name = shown_name(file_name);
    switch (problem.kind) {
        case Kind::deleted: return "it was deleted while the answers were written to it; they are lost";
        case Kind::replaced: return name + " now leads to another file than the one the answers were written to";
        case Kind::named_again:
            return name + " got another name while the answers were written to it (it has " +
                   std::to_string(problem.count) +
                   " names now), and would not be written now: the answers are under each of its names";
        // The fields other than `kind` describe the new file and belong to `cause`, so
        // refusal_text can give the reason as it would at an opening.
        case Kind::replaced_refused:
            return name + " was replaced while the answers were written to it, and would not be written now: " +
                   refusal_text(problem.cause, problem, name);
        case Kind::not_cut:
            return "it could not be cut to the " + std::to_string(problem.count) +
                   " bytes of the answers, and another program may have written after them: " +
                   failure_text(problem.error);
        // `directory` goes in as it stands here and in the next kinds that name it, so it must be
        // in its shown form before the call; names_directory tells the caller for which kinds.
        case Kind::moved_away:
            return name + " is no longer in " + problem.directory +
                   ": it was moved away; the answers are in the moved file";
        case Kind::removed:
            return name + " is no longer in " + problem.directory + ": it was removed; the answers are lost";
        case Kind::link_gone:
            return name + " is no longer in " + problem.directory +
                   ": the symbolic link was moved or removed; the answers are in the file it led to";
        case Kind::leads_nowhere: return name + " leads to no file now; the answers are in the file it led to before";
        case Kind::leads_refused:
            return "the symbolic link " + name +
                   " now leads where the run would not write: " + refusal_text(problem.cause, problem, name);
        case Kind::unchecked_name:
            return "whether " + name + " is still in " + problem.directory +
                   " could not be checked: " + failure_text(problem.error);
        case Kind::unchecked_link:
            return "whether the symbolic link " + name +
                   " still leads to it could not be checked: " + refusal_text(problem.cause, problem, name);
        // A new kind without a case above ends up in refusal_text, so it needs its text in one of
        // the two switches.
        default: return refusal_text(problem.kind, problem, name);
    }
}

namespace {

// mv takes the copy away from its own name and replaces the file `name`, so what a run wrote there
// since is gone afterwards.
std::string bring_back(const std::string& copy, const std::string& name) {
    return "mv " + copy + " " + name + " brings them back";
}

// The files --diff compares when it is given none are the ones a run keeps.
std::string what_changed(const std::string& copy, const std::string& name) {
    const std::string settings = SettingsFile::file_name;
    // Both names must be the default ones for the short command. If either differs, both are
    // written out, the copy first, so that the command compares the pair this message is about.
    const bool by_default = copy == old_settings_name(settings) && name == settings;
    return std::string("qelini --diff") + (by_default ? "" : " " + copy + " " + name) + " shows what changed";
}

// Where the last complete settings still are, when the run left them there.
std::string last_complete(const OldSettingsFinding& finding) {
    if (!finding.old_copy_complete) {
        return "";
    }
    // Worked out from the settings file's name, not taken from `target`: after an incomplete file
    // was kept, `target` names that copy and not the complete one. The text begins with "; " and
    // is empty without such a copy, so callers append it unconditionally.
    const std::string old = old_settings_name(finding.name);
    return "; the last complete settings are in " + old + " in " + finding.directory + " (" +
           bring_back(old, finding.name) + ")";
}

// The end of every refusal of the copy: the ways on.
std::string ways_on(const std::string& name) {
    // The order matters: ": > name" is a shell command that does nothing and cuts the file to zero
    // bytes, so the contents must be kept elsewhere first.
    return "keep " + name + " elsewhere and empty it (: > " + name + ") to go on";
}

}  // namespace

// Must list the same kinds whose sentences in problem_text insert `directory` unchanged. The
// refusals about a directory that another user can change are left out, as they call shown_name
// themselves; listing them would have the name quoted twice.
bool names_directory(os::FileProblem::Kind kind) {
    return kind == Kind::moved_away || kind == Kind::removed || kind == Kind::link_gone || kind == Kind::unchecked_name;
}

std::string created_left_text(os::CreatedLeft left, const std::string& name) {
    // Starts with "; " to follow a refusal already worded. Unlike refusal_text, this function
    // takes the plain name and makes it fit to show itself.
    const std::string left_there = "; the " + shown_name(name) + " this run created is left there, as ";
    switch (left) {
        case os::CreatedLeft::none: break;
        case os::CreatedLeft::open_elsewhere: return left_there + "another process has it open";
        case os::CreatedLeft::unproved: return left_there + "nothing could prove that no other process has it open";
        case os::CreatedLeft::written_to: return left_there + "another run has written to it";
        case os::CreatedLeft::not_removed: return left_there + "it could not be removed";
    }
    return "";
}

// The kind decides which fields are read, as noted at the enum; the rest can keep their defaults.
// `name`, `target` and `directory` go into most sentences unchanged.
std::string old_settings_text(const OldSettingsFinding& finding) {
    using Found = OldSettingsFinding::Kind;
    const std::string& name = finding.name;
    const std::string& target = finding.target;
    const std::string in = " in " + finding.directory;
    switch (finding.kind) {
        case Found::no_earlier_file: return "there was no earlier " + name + in + last_complete(finding);
        case Found::writes_new_file: return "there was no " + name + in + "; this run writes a new one there";
        case Found::empty_before: return name + in + " was empty before this run" + last_complete(finding);
        case Found::too_large:
            return "it is " + std::to_string(finding.size) + " bytes long, more than any settings file (" +
                   std::to_string(settings_size_limit) + " bytes at most), so it is neither copied nor emptied; " +
                   ways_on(name);
        case Found::unreadable:
            return "what it holds cannot be read to be kept (" + failure_text(finding.error) +
                   "), so it is not emptied; " + ways_on(name);
        case Found::name_changed:
            return name + " no longer led to the file the run had opened, so nothing was emptied; run again";
        // The finding carries no size for this kind, so the message gives the limit that was
        // passed.
        case Found::grew_while_read:
            return "it grew past " + std::to_string(settings_size_limit) +
                   " bytes while it was being kept, more than any settings file, so it is not emptied; " +
                   ways_on(name);
        case Found::not_kept:
            return "what it holds cannot be kept in " + target + " (" + failure_text(finding.error) +
                   "), so it is left as it was; free some space, move what is in the way of " + target + ", or " +
                   ways_on(name);
        // `stale` must hold at least one name here, since front() and back() have no meaning on an
        // empty vector. It holds the ends of the range, not the full list, hence "to".
        case Found::names_taken:
            return "what it holds cannot be kept in " + target + ": the names its copy is made under first (" +
                   finding.stale.front() + " to " + finding.stale.back() +
                   ") are all taken, so it is left as it was; remove them, or " + ways_on(name);
        // ways_on would do harm here: emptying the file through the link would empty `target`, the
        // very copy.
        case Found::is_its_copy:
            return "it is " + target +
                   " itself (a symbolic link leads there), where its copy would go, so it is left "
                   "as it was; make " +
                   name + " a file of its own to go on";
        case Found::kept:
            return "the old settings were kept in " + target + in + " (" + bring_back(target, name) + "; " +
                   what_changed(target, name) + ")";
        case Found::kept_where:
            return "the earlier settings are kept in " + target + in + " (" + bring_back(target, name) + ")";
        // Names the older copy from `old_copy`, where the whereabouts form below goes by
        // `old_copy_complete` through last_complete. No --diff is offered for incomplete settings.
        case Found::kept_incomplete:
            return name + in + " held settings that are not complete; they were kept in " + target + " (" +
                   bring_back(target, name) + ")" +
                   (finding.old_copy.empty() ? "" : "; " + finding.old_copy + " was left as it was");
        case Found::kept_incomplete_where:
            return "the incomplete settings " + name + " held before are kept in " + target + in + " (" +
                   bring_back(target, name) + ")" + last_complete(finding);
        // A file's data can be on disk while its directory entry is not; until the directory is
        // synced, a crash can leave the data without a name.
        case Found::directory_not_synced:
            return "the directory of " + target + ", " + finding.directory + ", could not be synced (" +
                   failure_text(finding.error) + "); the copy is whole, but a crash now could lose its name";
        // At this point the contents exist twice, in the file and in `target`, so nothing needs to
        // be brought back and no mv is offered for `target`.
        case Found::copied_not_emptied:
            return "stopped before " + name + in + " was emptied; it is as it was, and " + target +
                   " now holds a copy of it" + last_complete(finding);
        case Found::unchanged:
            return "stopped before " + shown_name(name) + in + " was changed; it is as it was" + last_complete(finding);
        case Found::stale_copies_removed: {
            std::string names;
            for (const std::string& stale : finding.stale) {
                names += (names.empty() ? "" : ", ") + stale;
            }
            // `size` counts the removed copies and `stale` may name fewer: size 5 with two names
            // gives "a, b and 3 more like them". The test also keeps the unsigned subtraction from
            // wrapping round when `size` is the smaller.
            if (finding.size > finding.stale.size()) {
                names += " and " + std::to_string(finding.size - finding.stale.size()) + " more like them";
            }
            return "removed " + names + in + ", left by runs that were killed while they copied " + name;
        }
    }
    // Each enumerator returns above, so only a value outside the enum gets here.
    return "";
}

}  // namespace qelini
