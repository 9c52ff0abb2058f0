#pragma once

// Xlib is included here on purpose: this client stands in for the program
// under test and talks to the server directly. Include Qt headers, if any,
// before this one.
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
    std::string utf8_title{};    // _NET_WM_NAME; empty: not set
    std::string latin1_title{};  // WM_NAME of type STRING, raw bytes; empty: not set
    bool accepts_delete_request = true;
    bool mapped = true;
    // A child window of another colour, in the window's own coordinates;
    // gives screenshots an asymmetric pattern to catch swapped axes.
    std::optional<Rectangle> patch{};
    std::uint32_t patch_rgb = 0;
};

// A minimal X client on its own connection, the way a real program would be:
// events the harness injects arrive here and are read back by the tests.
class TestClientWindow {
public:
    TestClientWindow(const std::string& display_name, const ClientWindowSetup& setup);
    ~TestClientWindow();

    TestClientWindow(const TestClientWindow&) = delete;
    TestClientWindow& operator=(const TestClientWindow&) = delete;

    ::Window window() const { return window_; }
    ::Display* connection() const { return connection_; }
    Atom atom(const char* name) const;

    // The first event for which wanted() is true; others are dropped.
    std::optional<XEvent> wait_for_event(const std::function<bool(const XEvent&)>& wanted,
                                         std::chrono::milliseconds timeout);
    void destroy();

private:
    unsigned long pixel_for(std::uint32_t rgb) const;

    ::Display* connection_ = nullptr;
    ::Window window_ = 0;
};

}  // namespace e2e::selftest
