/*
 * Selects the table through one plain, unsynchronized pointer: an installed table must outlive its
 * scope, and nested scopes must end in reverse order.
 */
#include "system/system_calls.hpp"

namespace qelini::os {
namespace {

const SystemCalls real_calls{};
const SystemCalls* installed = &real_calls;

}  // namespace

const SystemCalls& calls() { return *installed; }

InstalledSystemCalls::InstalledSystemCalls(const SystemCalls& table) : previous_(installed) { installed = &table; }

InstalledSystemCalls::~InstalledSystemCalls() { installed = previous_; }

}  // namespace qelini::os
