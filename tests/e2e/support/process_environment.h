#pragma once

#include <map>
#include <string>
#include <vector>

namespace e2e {

// The environment of the test process as NAME=value entries.
std::vector<std::string> current_environment();

// Removes the named variables, then sets the overrides (an override wins over
// a removal of the same name).
std::vector<std::string> edited_environment(std::vector<std::string> environment,
                                            const std::vector<std::string>& removals,
                                            const std::map<std::string, std::string>& overrides);

// A name without '/' is looked up in the PATH of the given environment (the
// child's), falling back to the test's PATH; throws std::runtime_error if
// nothing executable is found.
std::string resolve_executable(const std::string& program,
                               const std::vector<std::string>& environment);

}  // namespace e2e
