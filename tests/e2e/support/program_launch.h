#pragma once

#include <map>
#include <string>
#include <vector>

namespace e2e {

// How to start a program under test. Meant for designated initialisers, so
// every member has an initialiser (g++ warns about omitted ones otherwise):
//   ProgramRun run({.program = binary, .arguments = {"-reverse"},
//                   .environment_overrides = screen.client_environment()});
struct ProgramLaunch {
    std::string program{};  // a path, or a name looked up in the test's PATH
    std::vector<std::string> arguments{};
    std::string working_directory{};  // empty: the test's own
    // Applied to a copy of the test's environment: removals first, then
    // overrides, so an override of a removed name still sets it.
    std::map<std::string, std::string> environment_overrides{};
    std::vector<std::string> environment_removals{};
};

}  // namespace e2e
