#pragma once

#include <map>
#include <memory>
#include <string>

#include "support/x_types.h"

namespace e2e {

class ProgramRun;

// A private Xvfb server plus one Xlib connection to it. Xvfb picks a free
// display number itself (-displayfd), so tests running in parallel never
// compete for a fixed one; the server goes away with this object, and with
// the test process if that dies first.
class VirtualScreen {
public:
    // Throws std::runtime_error (with Xvfb's own complaints) if the server
    // does not come up within a few seconds or lacks the XTEST extension.
    VirtualScreen(int width, int height);
    ~VirtualScreen();

    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    // ":N", ready to be passed as DISPLAY.
    const std::string& display_name() const { return name; }
    Display* connection() const { return display; }
    // Environment overrides that point a Qt program at this screen.
    std::map<std::string, std::string> client_environment() const;

private:
    std::unique_ptr<ProgramRun> server;
    std::string name;
    Display* display = nullptr;
};

}  // namespace e2e
