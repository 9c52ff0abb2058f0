#include "support/x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "support/wait_until.h"
#include "support/x_error_log.h"

namespace e2e {
namespace {

// Titles are short; the cap only guards against a bogus huge property.
constexpr long kMaxTitleLength32BitUnits = 1024;
// Real trees are a few levels deep; the cap guards against a loop in a
// broken server reply.
constexpr int kMaxTreeDepth = 64;
constexpr int kEightBitFormat = 8;
constexpr unsigned char kFirstNonAsciiByte = 0x80;

std::optional<std::string> text_property(Display* display, Window window, Atom property) {
    Atom actual_type = 0;
    int actual_format = 0;
    unsigned long item_count = 0;
    unsigned long bytes_after = 0;
    unsigned char* data = nullptr;
    const int result = XGetWindowProperty(display, window, property, 0, kMaxTitleLength32BitUnits,
                                          False, AnyPropertyType, &actual_type, &actual_format,
                                          &item_count, &bytes_after, &data);
    std::optional<std::string> text;
    if (result == Success && data != nullptr && actual_format == kEightBitFormat) {
        text.emplace(reinterpret_cast<const char*>(data), item_count);
        if (actual_type == XA_STRING) {
            // ICCCM STRING is Latin-1; titles are compared as UTF-8.
            std::string utf8;
            for (const unsigned char byte : *text) {
                if (byte < kFirstNonAsciiByte) {
                    utf8.push_back(static_cast<char>(byte));
                } else {
                    utf8.push_back(static_cast<char>(0xc0 | (byte >> 6)));
                    utf8.push_back(static_cast<char>(0x80 | (byte & 0x3f)));
                }
            }
            text = utf8;
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    return text;
}

bool has_title(Display* display, Window window, const std::string& title) {
    const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    return text_property(display, window, net_wm_name) == title ||
           text_property(display, window, XA_WM_NAME) == title;
}

std::vector<Window> children_of(Display* display, Window parent) {
    Window root = 0;
    Window grandparent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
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
template <typename Visitor>
bool visit_tree(Display* display, Window parent, int depth, Visitor& visit) {
    if (depth > kMaxTreeDepth) {
        return false;
    }
    auto children = children_of(display, parent);
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (visit(*child) || visit_tree(display, *child, depth + 1, visit)) {
            return true;
        }
    }
    return false;
}

template <typename Visitor>
void visit_all_windows(Display* display, Visitor visit) {
    XErrorLog::install();
    visit_tree(display, DefaultRootWindow(display), 0, visit);
}

bool supports_delete_protocol(Display* display, Window window, Atom delete_window) {
    Atom* protocols = nullptr;
    int count = 0;
    bool supported = false;
    if (XGetWMProtocols(display, window, &protocols, &count) != 0) {
        for (int index = 0; index < count; ++index) {
            supported = supported || protocols[index] == delete_window;
        }
    }
    if (protocols != nullptr) {
        XFree(protocols);
    }
    return supported;
}

// Errors of requests without a reply arrive asynchronously; after XSync they
// have all been handled, so a changed count means this request failed.
// (Errors from other threads would be attributed here too; tests drive X from
// one thread.)
template <typename Request>
bool synced_without_error(Display* display, Request request) {
    XErrorLog::install();
    const auto errors_before = XErrorLog::error_count();
    request();
    XSync(display, False);
    return XErrorLog::error_count() == errors_before;
}

}  // namespace

std::optional<std::string> window_title(Display* display, Window window) {
    XErrorLog::install();
    const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    if (auto title = text_property(display, window, net_wm_name)) {
        return title;
    }
    return text_property(display, window, XA_WM_NAME);
}

bool is_window_viewable(Display* display, Window window) {
    XErrorLog::install();
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

std::optional<Window> find_window(Display* display, const std::string& title) {
    std::optional<Window> found;
    visit_all_windows(display, [&](Window window) {
        if (is_window_viewable(display, window) && has_title(display, window, title)) {
            found = window;
        }
        return found.has_value();
    });
    return found;
}

std::optional<Window> wait_for_window(Display* display, const std::string& title,
                                      std::chrono::milliseconds timeout) {
    return wait_for_value([&] { return find_window(display, title); }, timeout);
}

std::vector<std::string> viewable_window_titles(Display* display) {
    std::vector<std::string> titles;
    visit_all_windows(display, [&](Window window) {
        if (is_window_viewable(display, window)) {
            if (auto title = window_title(display, window)) {
                titles.push_back(*title);
            }
        }
        return false;
    });
    return titles;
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
    if (!supports_delete_protocol(display, window, delete_window)) {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(delete_window);
    event.xclient.data.l[1] = CurrentTime;
    // ICCCM: sent to the window's owner with an empty event mask.
    return synced_without_error(display,
                                [&] { XSendEvent(display, window, False, NoEventMask, &event); });
}

bool resize_window(Display* display, Window window, int width, int height) {
    return synced_without_error(display, [&] {
        XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    });
}

bool move_resize_window(Display* display, Window window, const Rectangle& geometry) {
    return synced_without_error(display, [&] {
        XMoveResizeWindow(display, window, geometry.x, geometry.y,
                          static_cast<unsigned>(geometry.width),
                          static_cast<unsigned>(geometry.height));
    });
}

}  // namespace e2e
