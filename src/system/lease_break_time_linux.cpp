// The lease-break time as Linux says it, in /proc.
#include <cstdio>

#include "system/system_calls.hpp"

namespace qelini::os::real {

long lease_break_seconds() {
    std::FILE* setting = std::fopen("/proc/sys/fs/lease-break-time", "r");
    long seconds = -1;
    if (setting != nullptr) {
        if (std::fscanf(setting, "%ld", &seconds) != 1) {
            seconds = -1;
        }
        std::fclose(setting);
    }
    return seconds;
}

}  // namespace qelini::os::real
