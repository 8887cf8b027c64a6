/*
 * Handles files by name relative to a held directory descriptor, so a directory renamed or
 * replaced meanwhile does not redirect the work. System results pass through failed(), which turns
 * them into 0 or an errno, and stat results through facts_from. Device and inode together then
 * tell whether a name still leads to the file seen earlier.
 */
#include "system/directory_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "system/file_facts_posix.hpp"
#include "system/open_at_posix.hpp"
#include "system/system_calls.hpp"

namespace qelini::os {

FileFacts facts_from(const struct stat& status) {
    FileFacts facts;
    facts.device = static_cast<unsigned long long>(status.st_dev);
    facts.inode = static_cast<unsigned long long>(status.st_ino);
    // A negative size would turn into a huge number in the unsigned field.
    facts.size = status.st_size > 0 ? static_cast<unsigned long long>(status.st_size) : 0;
    facts.links = static_cast<unsigned long long>(status.st_nlink);
    facts.owner = status.st_uid;
    facts.group = status.st_gid;
    facts.mode = static_cast<unsigned>(status.st_mode & 07777);
    facts.regular = S_ISREG(status.st_mode);
    return facts;
}

namespace {

// Must run straight after the call it judges, before anything else can change errno. A failure
// that left errno at 0 becomes EIO, so it cannot pass for success.
int failed(bool ok) { return ok ? 0 : (errno != 0 ? errno : EIO); }

}  // namespace

// Inode numbers are unique only within one device, so both must match.
bool same_file(const FileFacts& a, const FileFacts& b) { return a.device == b.device && a.inode == b.inode; }

int facts_of(int descriptor, FileFacts& facts) {
    struct stat status {};
    if (calls().fstat(descriptor, &status) != 0) {
        return failed(false);
    }
    facts = facts_from(status);
    return 0;
}

int facts_at(const Directory& directory, const std::string& name, FileFacts& facts) {
    struct stat status {};
    if (calls().fstatat(directory.descriptor.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return failed(false);
    }
    facts = facts_from(status);
    return 0;
}

int create_new_file(const Directory& directory, const std::string& name, UniqueDescriptor& file) {
    file = open_at(directory.descriptor.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0600);
    return failed(static_cast<bool>(file));
}

const int name_led_elsewhere = ESTALE;

int open_for_reading(const Directory& directory, const std::string& name, const FileFacts& expected,
                     UniqueDescriptor& reader) {
    // O_NONBLOCK keeps the open from hanging when the name has become a FIFO with no writer.
    reader = open_at(directory.descriptor.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (!reader) {
        return failed(false);
    }
    FileFacts found{};
    // The check is made on the opened descriptor, not on the name, so a file swapped in before the
    // open is noticed. On a mismatch the reader is closed and the caller is left without a
    // descriptor.
    if (const int error = facts_of(reader.get(), found); error != 0) {
        reader.reset(-1);
        return error;
    }
    if (!same_file(found, expected)) {
        reader.reset(-1);
        return name_led_elsewhere;
    }
    return 0;
}

int give_owner_and_mode(int descriptor, const FileFacts& facts) {
    // Only root tries to change the owner; for others the file stays with the running user. The
    // owner comes before the mode so that group permissions are not opened to the wrong group.
    if (calls().geteuid() == 0 &&
        calls().fchown(descriptor, static_cast<uid_t>(facts.owner), static_cast<gid_t>(facts.group)) != 0) {
        return failed(false);
    }
    // The set-user-ID, set-group-ID and sticky bits are dropped: 04755 is applied as 0755.
    return failed(calls().fchmod(descriptor, static_cast<mode_t>(facts.mode & 0777)) == 0);
}

int sync_file(int descriptor) { return failed(calls().fsync(descriptor) == 0); }

int rename_replacing(const Directory& directory, const std::string& from, const std::string& to) {
    const int at = directory.descriptor.get();
    return failed(calls().renameat(at, from.c_str(), at, to.c_str()) == 0);
}

int remove_name(const Directory& directory, const std::string& name) {
    return failed(calls().unlinkat(directory.descriptor.get(), name.c_str(), 0) == 0);
}

int sync_directory(const Directory& directory) {
    // A directory held for looking only (Linux's O_PATH) cannot be synced:
    // it is opened for reading.
    UniqueDescriptor readable = open_at(directory.descriptor.get(), ".", O_RDONLY | O_DIRECTORY);
    if (!readable) {
        return failed(false);
    }
    return failed(calls().fsync(readable.get()) == 0);
}

unsigned long process_id() { return static_cast<unsigned long>(calls().getpid()); }

bool process_gone(unsigned long process) {
    const auto number = static_cast<pid_t>(process);
    // kill() takes 0 and negative numbers as process groups, so they must not reach it. Converting
    // back catches numbers too large for pid_t: with 32 bits, 4294967297 would become 1.
    if (number <= 0 || static_cast<unsigned long>(number) != process) {
        return false;  // no number a process could have
    }
    // Signal 0 delivers nothing and only checks that the process exists; EPERM therefore counts as
    // alive.
    return calls().kill(number, 0) != 0 && errno == ESRCH;
}

}  // namespace qelini::os
