#pragma once

// Xlib is included here on purpose: this client stands in for the program
// under test and talks to the server directly.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "support/rectangle.h"

namespace e2e::selftest {

struct ClientWindowSetup {
    Rectangle geometry{};  // root coordinates
    std::uint32_t background_rgb = 0;
    std::string net_wm_name{};  // UTF-8; empty: not set
    std::string wm_name{};      // empty: not set
    bool accepts_delete_request = true;
    bool mapped = true;
    // A child window of another colour, in the window's own coordinates;
    // gives screenshots an asymmetric pattern to catch swapped axes.
    std::optional<Rectangle> patch{};
    std::uint32_t patch_rgb = 0;
};

// A minimal X client on its own connection, the way a real program would be:
// events the library makes arrive here and are read back by the tests.
class TestClientWindow {
public:
    TestClientWindow(const std::string& display_name, const ClientWindowSetup& setup);
    ~TestClientWindow();

    TestClientWindow(const TestClientWindow&) = delete;
    TestClientWindow& operator=(const TestClientWindow&) = delete;

    ::Window window() const { return window_id; }
    ::Display* connection() const { return display; }
    Atom atom(const char* name) const;

    // The first event for which wanted() is true; others are dropped.
    std::optional<XEvent> wait_for_event(const std::function<bool(const XEvent&)>& wanted,
                                         std::chrono::milliseconds timeout);

private:
    unsigned long pixel_for(std::uint32_t rgb) const;

    ::Display* display = nullptr;
    ::Window window_id = 0;
};

}  // namespace e2e::selftest
