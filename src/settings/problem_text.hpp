#pragma once

#include <string>

#include "system/file_problem.hpp"

namespace qelini {

// What the system layer found wrong with the settings file `name`, in the
// admin's words: the one place these sentences are made.
std::string problem_text(const os::FileProblem& problem, const std::string& name);

// Why an operation failed, from its errno.
std::string failure_text(int error);

}  // namespace qelini
