/*
 * Decides group membership by reading both account files into memory and scanning them as text,
 * without the C library's account lookups. The passwd text goes first: it yields the names that
 * the uid goes by and may settle the answer through the primary group. Only then is the group text
 * searched for those names. Lines and fields are views into the two texts, so these must outlive
 * the scan.
 */
#include "system/group_membership_posix.hpp"

#include <fcntl.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "system/open_at_posix.hpp"
#include "system/system_calls.hpp"

namespace qelini::os {
namespace {

// A field of a colon-separated line, from 0; none past the last.
std::optional<std::string_view> field(std::string_view line, std::size_t index) {
    // Each round drops one field with its colon: for "a:b:c" and index 2 the rest is "b:c", then
    // "c". An empty field inside the line is an empty view, not a missing one.
    for (std::size_t i = 0; i < index; ++i) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        line.remove_prefix(colon + 1);
    }
    return line.substr(0, line.find(':'));
}

template <typename Number>
bool number_field(std::string_view line, std::size_t index, Number& number) {
    const std::optional<std::string_view> text = field(line, index);
    if (!text.has_value() || text->empty()) {
        return false;
    }
    // The whole field must be digits, as a sign, a space or trailing text fails. The cast back
    // catches values too wide for Number: with a 32-bit uid_t, 4294967296 would otherwise become
    // 0, root's uid. On failure `number` stays as it was.
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size() || value != static_cast<Number>(value)) {
        return false;
    }
    number = static_cast<Number>(value);
    return true;
}

template <typename Visit>
void for_each_line(std::string_view text, Visit visit) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        visit(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

// The whole file, or false; an account file larger than this is no system's.
bool read_account_file(const char* path, std::string& text) {
    constexpr std::size_t most = 16u << 20;
    const UniqueDescriptor file = open_at(AT_FDCWD, path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (!file) {
        return false;
    }
    char block[4096];
    for (;;) {
        const long got = calls().read(file.get(), block, sizeof block);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            return true;
        }
        // Checked before appending, so the text never grows past the limit. On failure it may hold
        // a part of the file, which the caller must not use.
        if (text.size() + static_cast<std::size_t>(got) > most) {
            return false;
        }
        text.append(block, static_cast<std::size_t>(got));
    }
}

}  // namespace

bool member_by_account_files(std::string_view passwd, std::string_view group, uid_t uid, gid_t gid) {
    std::vector<std::string_view> names;  // one uid may have several
    bool primary = false;
    for_each_line(passwd, [&](std::string_view line) {
        uid_t line_uid = 0;
        gid_t line_gid = 0;
        const std::string_view name = line.substr(0, line.find(':'));
        // Nameless lines are skipped here, so an empty entry in a member list, as in "ann,,bob",
        // can match nobody.
        if (!number_field(line, 2, line_uid) || line_uid != uid || name.empty()) {
            return;
        }
        names.push_back(name);
        primary = primary || (number_field(line, 3, line_gid) && line_gid == gid);
    });
    if (primary) {
        return true;
    }
    bool listed = false;
    for_each_line(group, [&](std::string_view line) {
        gid_t line_gid = 0;
        // A gid may stand on several lines; they are searched until one lists the account.
        if (listed || !number_field(line, 2, line_gid) || line_gid != gid) {
            return;
        }
        std::string_view members = field(line, 3).value_or(std::string_view());
        while (!listed && !members.empty()) {
            const std::size_t comma = members.find(',');
            const std::string_view member = members.substr(0, comma);
            for (const std::string_view name : names) {
                listed = listed || member == name;
            }
            members.remove_prefix(comma == std::string_view::npos ? members.size() : comma + 1);
        }
    });
    return listed;
}

bool is_group_member(uid_t uid, gid_t gid) {
    std::string passwd;
    std::string group;
    return read_account_file("/etc/passwd", passwd) && read_account_file("/etc/group", group) &&
           member_by_account_files(passwd, group, uid, gid);
}

}  // namespace qelini::os
