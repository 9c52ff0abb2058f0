/*
 * Creates an X client on its own connection that shows one plain window in the root window. The
 * window's background is a colour allocated through the server, and it can also have _NET_WM_NAME,
 * WM_NAME, WM_DELETE_WINDOW and a coloured child patch. The constructor maps the window and blocks
 * until MapNotify, unless the setup asks for an unmapped window. wait_for_event reads queued
 * events and polls the connection socket until one matches or the timeout passes. The destructor
 * closes the connection, which removes the windows with it.
 */
#include "test_client_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <stdexcept>

namespace e2e::selftest {
namespace {

constexpr std::chrono::milliseconds map_timeout{5000};
constexpr int eight_bit_format = 8;
constexpr unsigned eight_to_sixteen_bits = 257;  // 0xff * 257 == 0xffff
// StructureNotifyMask delivers the MapNotify waited for below; the button and key masks let tests
// read the input the library sends.
constexpr long observed_events =
    ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask;

// For 0x2a7f3c with shift 16 the channel is 0x2a = 42, and 42 * 257 = 10794 = 0x2a2a.
unsigned short sixteen_bit_channel(std::uint32_t rgb, int shift) {
    return static_cast<unsigned short>(((rgb >> shift) & 0xffU) * eight_to_sixteen_bits);
}

}  // namespace

TestClientWindow::TestClientWindow(const std::string& display_name, const ClientWindowSetup& setup)
    : display(XOpenDisplay(display_name.c_str())) {
    if (display == nullptr) {
        throw std::runtime_error("the test client cannot connect to " + display_name);
    }
    window_id = XCreateSimpleWindow(display, DefaultRootWindow(display), setup.geometry.x,
                                    setup.geometry.y, static_cast<unsigned>(setup.geometry.width),
                                    static_cast<unsigned>(setup.geometry.height), 0, 0,
                                    pixel_for(setup.background_rgb));
    XSelectInput(display, window_id, observed_events);

    if (!setup.net_wm_name.empty()) {
        // Stored as format 8 with the string's byte length, so no terminating NUL is written.
        XChangeProperty(display, window_id, atom("_NET_WM_NAME"), atom("UTF8_STRING"),
                        eight_bit_format, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(setup.net_wm_name.data()),
                        static_cast<int>(setup.net_wm_name.size()));
    }
    if (!setup.wm_name.empty()) {
        XChangeProperty(display, window_id, XA_WM_NAME, XA_STRING, eight_bit_format,
                        PropModeReplace,
                        reinterpret_cast<const unsigned char*>(setup.wm_name.data()),
                        static_cast<int>(setup.wm_name.size()));
    }
    if (setup.accepts_delete_request) {
        Atom delete_window = atom("WM_DELETE_WINDOW");
        // WM_PROTOCOLS lists WM_DELETE_WINDOW only when the setup asks for it.
        XSetWMProtocols(display, window_id, &delete_window, 1);
    }
    if (setup.patch) {
        // The patch's coordinates are relative to the window; mapping it now makes it visible as
        // soon as its parent is mapped.
        const ::Window patch = XCreateSimpleWindow(
            display, window_id, setup.patch->x, setup.patch->y,
            static_cast<unsigned>(setup.patch->width), static_cast<unsigned>(setup.patch->height),
            0, 0, pixel_for(setup.patch_rgb));
        XMapWindow(display, patch);
    }
    if (!setup.mapped) {
        // XSync waits until the server has processed every request, so the unmapped window exists
        // before the constructor returns.
        XSync(display, False);
        return;
    }
    XMapWindow(display, window_id);
    // Once MapNotify is here the server has painted the background, so the
    // library's screenshots see it.
    if (!wait_for_event([](const XEvent& event) { return event.type == MapNotify; }, map_timeout)) {
        throw std::runtime_error("the test client's window was not mapped");
    }
}

TestClientWindow::~TestClientWindow() {
    XCloseDisplay(display);  // also destroys the client's windows
}

Atom TestClientWindow::atom(const char* name) const {
    return XInternAtom(display, name, False);
}

unsigned long TestClientWindow::pixel_for(std::uint32_t rgb) const {
    // Asks the server instead of reusing the library's channel layout, so
    // the self-test checks that layout against an independent source.
    XColor colour{};
    colour.red = sixteen_bit_channel(rgb, 16);
    colour.green = sixteen_bit_channel(rgb, 8);
    colour.blue = sixteen_bit_channel(rgb, 0);
    // XAllocColor returns 0 on failure; on success colour.pixel holds the value the server uses
    // for that colour.
    if (XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &colour) == 0) {
        throw std::runtime_error("cannot allocate a test colour");
    }
    return colour.pixel;
}

std::optional<XEvent> TestClientWindow::wait_for_event(
    const std::function<bool(const XEvent&)>& wanted, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    while (true) {
        // XPending flushes pending requests and returns how many events are queued; events that do
        // not match are discarded.
        while (XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            if (wanted(event)) {
                return event;
            }
        }
        // The remaining time is computed afresh on each round, so repeated wakeups never extend
        // the total wait beyond the deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        // Sleeps until the connection's socket has data or the time is up; either way the loop
        // reads the queue again and checks the deadline.
        pollfd readable{ConnectionNumber(display), POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(left.count()));
    }
}

}  // namespace e2e::selftest
