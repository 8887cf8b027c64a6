#pragma once

// Whether an account belongs to a group, as the system's account files say:
// its primary group in /etc/passwd, or a member's name in /etc/group.

#include <sys/types.h>

#include <string_view>

namespace qelini::os {

// From the texts of the two files: true when a line of `passwd` for `uid`
// gives `gid` as its group, or the line of `group` for `gid` names one of
// the account's names among its members. A line that cannot be read counts
// for nothing.
bool member_by_account_files(std::string_view passwd, std::string_view group, uid_t uid, gid_t gid);

// The same from /etc/passwd and /etc/group; false when either cannot be read
// whole (a member that only a network directory knows is not seen).
bool is_group_member(uid_t uid, gid_t gid);

}  // namespace qelini::os
