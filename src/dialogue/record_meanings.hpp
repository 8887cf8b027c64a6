#pragma once

#include <string>
#include <string_view>

namespace qelini {

// How frozen clients are handled by the file being read: lagpent and lagsick
// mean one thing or the other by it.
enum class FrozenClients { removed, invulnerable, unknown };

// What the record `key` with `value` means, in the admin's words, for one
// line of qelini --show. A value that is not what its question asks for is
// marked, by the same rules as the notes a run gives.
std::string record_meaning(std::string_view key, std::string_view value, FrozenClients frozen);

}  // namespace qelini
