#pragma once

#include <string>

#include "settings/old_settings_finding.hpp"
#include "system/file_problem.hpp"
#include "system/settings_opening.hpp"

namespace qelini {

// What the system layer found wrong with the settings file `name`, in the
// admin's words: the one place these sentences are made.
std::string problem_text(const os::FileProblem& problem, const std::string& name);

// Why an operation failed, from its errno.
std::string failure_text(int error);

// What became of the old settings, or why they could not be kept.
std::string old_settings_text(const OldSettingsFinding& finding);

// Whether problem_text names the problem's `directory`, which the caller
// fills in as shown: the kinds found at the close that say where the name
// was.
bool names_directory(os::FileProblem::Kind kind);

// What a refusal adds when the run leaves the file `name` it created, and
// why; "" when it left none.
std::string created_left_text(os::CreatedLeft left, const std::string& name);

}  // namespace qelini
