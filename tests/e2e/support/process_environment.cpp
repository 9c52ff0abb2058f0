/*
 * Builds what a child process needs to start: it copies the test's environment as NAME=value
 * strings, edits a copy by erasing names and appending overrides, and resolves a bare program name
 * against a PATH. resolve_executable should get the edited environment the child will receive,
 * because its lookup reads that list's PATH first, then the test's own PATH, then a fixed list.
 */
#include "support/process_environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

constexpr const char* kFallbackSearchPath = "/usr/local/bin:/usr/bin:/bin";

std::string variable_name(const std::string& entry) {
    // An entry without '=' gives npos, so the whole entry counts as the name.
    return entry.substr(0, entry.find('='));
}

std::string search_path(const std::vector<std::string>& environment) {
    constexpr std::string_view kPrefix = "PATH=";
    for (const auto& entry : environment) {
        if (entry.starts_with(kPrefix)) {
            // The first PATH= entry wins; any later one is ignored.
            return entry.substr(kPrefix.size());
        }
    }
    if (const char* own = std::getenv("PATH")) {
        return own;
    }
    return kFallbackSearchPath;
}

bool is_executable_file(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::vector<std::string> current_environment() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    return entries;
}

std::vector<std::string> edited_environment(std::vector<std::string> environment,
                                            const std::vector<std::string>& removals,
                                            const std::map<std::string, std::string>& overrides) {
    // Overridden names are erased as well, so each override ends up exactly once at the end:
    // removals {"A"} with overrides {A: "1"} leaves a single "A=1".
    std::erase_if(environment, [&](const std::string& entry) {
        const auto name = variable_name(entry);
        return std::find(removals.begin(), removals.end(), name) != removals.end() ||
               overrides.contains(name);
    });
    for (const auto& [name, value] : overrides) {
        environment.push_back(name + "=" + value);
    }
    return environment;
}

std::string resolve_executable(const std::string& program,
                               const std::vector<std::string>& environment) {
    if (program.empty()) {
        throw std::runtime_error("no program given to start");
    }
    if (program.find('/') != std::string::npos) {
        return program;  // execve reports a missing file precisely
    }
    std::istringstream directories(search_path(environment));
    std::string directory;
    while (std::getline(directories, directory, ':')) {
        // An empty PATH element, as in "/bin::/usr/bin", means the current directory.
        const auto candidate = (directory.empty() ? std::string(".") : directory) + "/" + program;
        // stat follows symlinks, and S_ISREG rejects directories, which can also pass the X_OK
        // check.
        if (is_executable_file(candidate)) {
            return candidate;
        }
    }
    throw std::runtime_error("program '" + program + "' not found in PATH");
}

}  // namespace e2e
