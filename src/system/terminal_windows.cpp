// A console is the one terminal: the C runtime's _isatty is true for every
// character device (NUL, a serial port too), so the console mode of the
// descriptor's handle is asked instead.
#include <io.h>
#include <windows.h>

#include <cstdint>

#include "system/terminal.hpp"

namespace qelini::os {

bool is_terminal(int descriptor) {
    if (descriptor < 0 || _isatty(descriptor) == 0) {
        return false;
    }
    const std::intptr_t handle = _get_osfhandle(descriptor);
    DWORD mode = 0;
    return handle != -1 && GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode) != 0;
}

}  // namespace qelini::os
