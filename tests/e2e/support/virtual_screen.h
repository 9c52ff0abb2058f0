#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>

#include "support/x_types.h"

namespace e2e {

class ChildProcess;

// A private Xvfb server plus one Xlib connection to it. Xvfb picks a free
// display number itself (-displayfd), so tests running in parallel never
// compete for a fixed one; the server goes away with this object, and with
// the test process if that dies first.
class VirtualScreen {
public:
    static constexpr int kDefaultWidth = 1920;
    static constexpr int kDefaultHeight = 1080;

    // Throws std::runtime_error (with Xvfb's own complaints) if the server
    // does not come up within a few seconds or lacks the XTEST extension.
    explicit VirtualScreen(int width = kDefaultWidth, int height = kDefaultHeight);
    ~VirtualScreen();

    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    // ":N", ready to be passed as DISPLAY to the program under test.
    const std::string& display_name() const { return display_name_; }
    Display* connection() const { return connection_; }
    // Environment overrides that point a Qt program at this screen.
    std::map<std::string, std::string> client_environment() const;
    int width() const { return width_; }
    int height() const { return height_; }
    pid_t server_pid() const;

private:
    int width_;
    int height_;
    std::unique_ptr<ChildProcess> server_;
    std::string display_name_;
    Display* connection_ = nullptr;
};

}  // namespace e2e
