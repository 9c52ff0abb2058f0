#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "support/rectangle.h"
#include "support/x_types.h"

namespace e2e {

// Window look-up and manipulation on a server without a window manager
// (Xvfb here): top-level windows are direct children of the root, and
// requests that a window manager would normally intercept apply directly.
// All functions tolerate windows that vanish meanwhile and report that
// through their results rather than through an X error.

// Searches the whole window tree once for a viewable window whose
// _NET_WM_NAME or WM_NAME is exactly the title.
std::optional<Window> find_window(Display* display, const std::string& title);

// Repeats find_window until it succeeds or the timeout passes. A window
// becomes viewable before the program has painted it: wait for the expected
// pixels before judging a screenshot.
std::optional<Window> wait_for_window(Display* display, const std::string& title,
                                      std::chrono::milliseconds timeout);

// Position (root coordinates, inside the border) and size.
std::optional<Rectangle> window_rectangle(Display* display, Window window);

// Sends WM_PROTOCOLS / WM_DELETE_WINDOW as a window manager's close button
// does. Returns false (and sends nothing, as a window manager would not) if
// the window does not take part in that protocol or no longer exists.
bool request_close(Display* display, Window window);

// Returns false if the server rejected the request (e.g. window gone).
bool resize_window(Display* display, Window window, int width, int height);

}  // namespace e2e
