#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/rectangle.h"
#include "support/x_types.h"

namespace e2e {

// Window look-up and manipulation on a server without a window manager
// (Xvfb here): top-level windows are direct children of the root, and
// requests that a window manager would normally intercept apply directly.
// All functions tolerate windows that vanish meanwhile and report that
// through their results rather than through an X error.

// The window's _NET_WM_NAME (UTF-8) if set, else its WM_NAME (Latin-1
// converted to UTF-8); nullopt if it has neither or no longer exists.
std::optional<std::string> window_title(Display* display, Window window);

// Searches the whole window tree once for a viewable window whose
// _NET_WM_NAME or WM_NAME equals the title exactly.
std::optional<Window> find_window(Display* display, const std::string& title);

// Repeats find_window until it succeeds or the timeout passes. A window
// becomes viewable before the program has painted it: wait for the expected
// pixels before judging a screenshot.
std::optional<Window> wait_for_window(Display* display, const std::string& title,
                                      std::chrono::milliseconds timeout);

// Titles of all viewable windows, for failure messages that say what was
// there instead of the expected window.
std::vector<std::string> viewable_window_titles(Display* display);

bool is_window_viewable(Display* display, Window window);

// Position (root coordinates, inside the border) and size.
std::optional<Rectangle> window_rectangle(Display* display, Window window);

// Sends WM_PROTOCOLS / WM_DELETE_WINDOW as a window manager's close button
// does. Returns false (and sends nothing, as a window manager would not) if
// the window does not take part in that protocol or no longer exists.
bool request_close(Display* display, Window window);

// Return false if the server rejected the request (e.g. window gone).
bool resize_window(Display* display, Window window, int width, int height);
bool move_resize_window(Display* display, Window window, const Rectangle& geometry);

}  // namespace e2e
