/*
 * Finds, measures, closes and resizes X windows for end-to-end tests by querying the server
 * directly through Xlib. find_window walks the tree from the root, depth first, through
 * children_of. It accepts the first viewable window whose _NET_WM_NAME or WM_NAME bytes equal the
 * title, and wait_for_window repeats that search through wait_until. find_window, window_rectangle
 * and request_close install XErrorLog first, and request_close and resize_window send their
 * requests inside XErrorLog::accepts, which turns a rejected request into false. Every buffer Xlib
 * returns is released with XFree, whether or not the call succeeded.
 */
#include "support/x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

#include "support/wait_until.h"
#include "support/x_error_log.h"

namespace e2e {
namespace {

// Titles are short; the cap only guards against a bogus huge property.
constexpr long longest_title_in_32_bit_units = 1024;
// Real trees are a few levels deep; the cap guards against a loop in a
// broken server reply.
constexpr int deepest_tree = 64;
// Property item sizes: 8 for byte strings, 32 for the longs a ClientMessage carries.
constexpr int eight_bit_format = 8;
constexpr int thirty_two_bit_format = 32;

// The property's bytes; titles are compared as they are stored.
std::optional<std::string> text_property(Display* display, Window window, Atom property) {
    Atom actual_type = 0;
    int actual_format = 0;
    unsigned long item_count = 0;
    unsigned long bytes_after = 0;
    unsigned char* data = nullptr;
    // Reads from offset 0 at most 1024 32-bit units (4096 bytes) of any type, without deleting the
    // property; a longer value is cut there, and the remainder is counted in bytes_after.
    const int result = XGetWindowProperty(
        display, window, property, 0, longest_title_in_32_bit_units, False, AnyPropertyType,
        &actual_type, &actual_format, &item_count, &bytes_after, &data);
    std::optional<std::string> text;
    // Only format-8 data counts as text, and then item_count is its byte length; a missing
    // property or one in another format gives nullopt, which never equals a title.
    if (result == Success && data != nullptr && actual_format == eight_bit_format) {
        text.emplace(reinterpret_cast<const char*>(data), item_count);
    }
    // Freed on every path, since Xlib can return data even when the format check above rejects it.
    if (data != nullptr) {
        XFree(data);
    }
    return text;
}

bool has_title(Display* display, Window window, const std::string& title) {
    const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    // Either property may match; the bytes are compared as stored, with no encoding conversion.
    return text_property(display, window, net_wm_name) == title ||
           text_property(display, window, XA_WM_NAME) == title;
}

bool is_viewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

std::vector<Window> children_of(Display* display, Window parent) {
    Window root = 0;
    Window grandparent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    // A failed query, for instance on a window destroyed meanwhile, leaves the list empty, which
    // just ends that branch of the search.
    if (XQueryTree(display, parent, &root, &grandparent, &children, &count) != 0 &&
        children != nullptr) {
        result.assign(children, children + count);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return result;
}

// Depth first, topmost sibling first, so the window a user would see wins
// when several carry the same title.
std::optional<Window> find_below(Display* display, Window parent, const std::string& title,
                                 int depth) {
    if (depth > deepest_tree) {
        return std::nullopt;
    }
    const std::vector<Window> children = children_of(display, parent);
    // XQueryTree lists children bottommost first, so walking in reverse visits the topmost sibling
    // first.
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        // A match is taken before its descendants are searched; a window that does not match is
        // still descended into.
        if (is_viewable(display, *child) && has_title(display, *child, title)) {
            return *child;
        }
        if (const auto found = find_below(display, *child, title, depth + 1)) {
            return found;
        }
    }
    return std::nullopt;
}

bool supports_delete_protocol(Display* display, Window window, Atom delete_window) {
    Atom* protocols = nullptr;
    int count = 0;
    bool supported = false;
    if (XGetWMProtocols(display, window, &protocols, &count) != 0) {
        for (int index = 0; index < count; ++index) {
            // Scans the whole list; a duplicate entry changes nothing.
            supported = supported || protocols[index] == delete_window;
        }
    }
    if (protocols != nullptr) {
        XFree(protocols);
    }
    return supported;
}

}  // namespace

std::optional<Window> find_window(Display* display, const std::string& title) {
    XErrorLog::install();
    // The search starts at depth 0, and find_below gives up on any branch deeper than 64.
    return find_below(display, DefaultRootWindow(display), title, 0);
}

std::optional<Window> wait_for_window(Display* display, const std::string& title,
                                      std::chrono::milliseconds timeout) {
    std::optional<Window> window;
    wait_until(
        [&] {
            window = find_window(display, title);
            // Keeps only the latest attempt, so after a timeout the result is nullopt.
            return window.has_value();
        },
        timeout);
    return window;
}

std::optional<Rectangle> window_rectangle(Display* display, Window window) {
    XErrorLog::install();
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    // Here x and y are relative to the parent, so only width, height and root are kept; the
    // position comes from translating the window's own origin, which lies inside the border, into
    // root coordinates.
    if (XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth) == 0) {
        return std::nullopt;
    }
    Window child = 0;
    int root_x = 0;
    int root_y = 0;
    if (!XTranslateCoordinates(display, window, root, 0, 0, &root_x, &root_y, &child)) {
        return std::nullopt;
    }
    return Rectangle{root_x, root_y, static_cast<int>(width), static_cast<int>(height)};
}

bool request_close(Display* display, Window window) {
    XErrorLog::install();
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // Nothing is sent unless the window lists WM_DELETE_WINDOW in its WM_PROTOCOLS.
    if (!supports_delete_protocol(display, window, delete_window)) {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = thirty_two_bit_format;
    // data.l[0] carries the protocol atom and data.l[1] the timestamp, the layout WM_PROTOCOLS
    // messages use.
    event.xclient.data.l[0] = static_cast<long>(delete_window);
    event.xclient.data.l[1] = CurrentTime;
    // ICCCM: sent to the window's owner with an empty event mask.
    return XErrorLog::accepts(display,
                              [&] { XSendEvent(display, window, False, NoEventMask, &event); });
}

bool resize_window(Display* display, Window window, int width, int height) {
    return XErrorLog::accepts(display, [&] {
        // The result is whatever XErrorLog::accepts reports; X rejects a zero width or height with
        // BadValue.
        XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    });
}

}  // namespace e2e
