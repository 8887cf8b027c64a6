#pragma once

// Every call the program makes to the system goes through one table, the
// real calls by default. Another table can be installed for a scope; the
// one before it is back when the scope ends.

#if defined(_WIN32)
#include "system/system_calls_windows.hpp"
#else
#include "system/system_calls_posix.hpp"
#endif

namespace qelini::os {

// The table in use.
const SystemCalls& calls();

// Installs `table` until it goes out of scope, then the one it replaced.
class InstalledSystemCalls {
public:
    explicit InstalledSystemCalls(const SystemCalls& table);
    ~InstalledSystemCalls();
    InstalledSystemCalls(const InstalledSystemCalls&) = delete;
    InstalledSystemCalls& operator=(const InstalledSystemCalls&) = delete;

private:
    const SystemCalls* previous_;
};

}  // namespace qelini::os
