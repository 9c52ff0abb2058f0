/*
 * Implements the input helpers with XTEST fake events, plus one path that sends a hand-built
 * event. Each faked event installs the counting error handler first and syncs afterwards, so the
 * server has produced the event before the call returns. Keysyms become keycodes through the
 * server's keyboard mapping, and a keysym that no key carries throws. deliver_key_release reports
 * through XErrorLog::accepts whether the server took its request.
 */
#include "support/x_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

#include "support/x_error_log.h"

namespace e2e {
namespace {

// Zero delay: the server acts on each fake event at once.
constexpr unsigned long no_delay = 0;

// XTest requests are only buffered by Xlib; the round trip makes sure the
// server has generated the event before the test looks for its effect.
void send(Display* display) {
    XSync(display, False);
}

KeyCode key_code_for(Display* display, KeySym key) {
    // Zero means no key in the server's current mapping carries the keysym.
    const KeyCode code = XKeysymToKeycode(display, key);
    if (code == 0) {
        // The message names the keysym when Xlib knows a name for it, and gives its number
        // otherwise.
        const char* name = XKeysymToString(key);
        throw std::invalid_argument(std::string("no key produces keysym ") +
                                    (name != nullptr ? name : std::to_string(key)));
    }
    return code;
}

void fake_key(Display* display, KeySym key, bool is_press) {
    XErrorLog::install();
    XTestFakeKeyEvent(display, key_code_for(display, key), is_press ? True : False, no_delay);
    send(display);
}

void fake_button(Display* display, unsigned int button, bool is_press) {
    XErrorLog::install();
    XTestFakeButtonEvent(display, button, is_press ? True : False, no_delay);
    send(display);
}

}  // namespace

void move_pointer(Display* display, int x, int y) {
    XErrorLog::install();
    // Absolute motion on the default screen, so x and y are root coordinates.
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, no_delay);
    send(display);
}

void press_button(Display* display, unsigned int button) {
    fake_button(display, button, true);
}

void release_button(Display* display, unsigned int button) {
    fake_button(display, button, false);
}

// Moves first so the press lands at (x, y); each step is synced before the next one.
void click(Display* display, int x, int y, unsigned int button) {
    move_pointer(display, x, y);
    press_button(display, button);
    release_button(display, button);
}

void press_key(Display* display, KeySym key) {
    fake_key(display, key, true);
}

void release_key(Display* display, KeySym key) {
    fake_key(display, key, false);
}

void tap_key(Display* display, KeySym key) {
    press_key(display, key);
    release_key(display, key);
}

bool deliver_key_release(Display* display, Window window, KeySym key) {
    // Zero-initialised, so the fields not set below, such as state and the coordinates, are zero,
    // which means no modifiers are held.
    XEvent event{};
    event.xkey.type = KeyRelease;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.subwindow = None;
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = key_code_for(display, key);
    // With propagate True and KeyReleaseMask, the event goes to the window if it selects key
    // releases, and otherwise up to the nearest ancestor that does; the sync inside accepts brings
    // back a BadWindow for a missing window.
    return XErrorLog::accepts(display,
                              [&] { XSendEvent(display, window, True, KeyReleaseMask, &event); });
}

KeySym keysym_from_name(const std::string& name) {
    const KeySym key = XStringToKeysym(name.c_str());
    // NoSymbol means Xlib knows no keysym by that name.
    if (key == NoSymbol) {
        throw std::invalid_argument("unknown keysym name '" + name + "'");
    }
    return key;
}

}  // namespace e2e
