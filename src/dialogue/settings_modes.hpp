#pragma once

#include <string_view>

#include "dialogue/console.hpp"

namespace qelini {

// Whether `option` starts one of the modes that read a settings file back.
bool is_settings_mode(std::string_view option);

// qelini --show [--] [FILE] and qelini --answers [--] [FILE]: FILE is qel.ini
// in the current directory when left out, standard input for "-". --show
// says what the file means (status 0 when it has the shape a complete run
// writes, 1 otherwise); --answers prints the answers that make it again
// (status 0), or names the line that keeps them from being made (status 1,
// nothing on standard output). A usage error is status 2, a file that
// cannot be read 255. Nothing is opened for writing.
int run_settings_mode(int argc, const char* const* argv, Console& console);

}  // namespace qelini
