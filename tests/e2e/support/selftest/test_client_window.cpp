#include "test_client_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <stdexcept>

#include "support/rgb.h"
#include "support/x_error_log.h"

namespace e2e::selftest {
namespace {

constexpr std::chrono::milliseconds kMapTimeout{5000};
constexpr unsigned short kEightToSixteenBits = 257;  // 0xff * 257 == 0xffff
constexpr long kObservedEvents =
    ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask;

}  // namespace

TestClientWindow::TestClientWindow(const std::string& display_name, const ClientWindowSetup& setup)
    : connection_(XOpenDisplay(display_name.c_str())) {
    if (connection_ == nullptr) {
        throw std::runtime_error("test client cannot connect to " + display_name);
    }
    XErrorLog::survive_connection_loss(connection_);
    const ::Window root = DefaultRootWindow(connection_);
    window_ = XCreateSimpleWindow(connection_, root, setup.geometry.x, setup.geometry.y,
                                  static_cast<unsigned>(setup.geometry.width),
                                  static_cast<unsigned>(setup.geometry.height), 0, 0,
                                  pixel_for(setup.background_rgb));
    XSelectInput(connection_, window_, kObservedEvents);

    if (!setup.utf8_title.empty()) {
        XChangeProperty(connection_, window_, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                        PropModeReplace,
                        reinterpret_cast<const unsigned char*>(setup.utf8_title.data()),
                        static_cast<int>(setup.utf8_title.size()));
    }
    if (!setup.latin1_title.empty()) {
        XChangeProperty(connection_, window_, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(setup.latin1_title.data()),
                        static_cast<int>(setup.latin1_title.size()));
    }
    if (setup.accepts_delete_request) {
        Atom delete_window = atom("WM_DELETE_WINDOW");
        XSetWMProtocols(connection_, window_, &delete_window, 1);
    }
    if (setup.patch) {
        const ::Window patch = XCreateSimpleWindow(
            connection_, window_, setup.patch->x, setup.patch->y,
            static_cast<unsigned>(setup.patch->width), static_cast<unsigned>(setup.patch->height),
            0, 0, pixel_for(setup.patch_rgb));
        XMapWindow(connection_, patch);
    }
    if (setup.mapped) {
        XMapWindow(connection_, window_);
        // Once MapNotify is here the server has painted the background, so
        // the harness's screenshot requests see it.
        const auto mapped = wait_for_event(
            [](const XEvent& event) { return event.type == MapNotify; }, kMapTimeout);
        if (!mapped) {
            throw std::runtime_error("test client window was not mapped");
        }
    } else {
        XSync(connection_, False);
    }
}

TestClientWindow::~TestClientWindow() {
    if (connection_ != nullptr) {
        XCloseDisplay(connection_);  // also destroys the client's windows
    }
}

void TestClientWindow::destroy() {
    XDestroyWindow(connection_, window_);
    XSync(connection_, False);
}

Atom TestClientWindow::atom(const char* name) const {
    return XInternAtom(connection_, name, False);
}

unsigned long TestClientWindow::pixel_for(std::uint32_t rgb) const {
    // Asks the server instead of reusing the harness's channel maths, so the
    // self-test checks that maths against an independent source.
    XColor colour{};
    colour.red = static_cast<unsigned short>(red_of(rgb) * kEightToSixteenBits);
    colour.green = static_cast<unsigned short>(green_of(rgb) * kEightToSixteenBits);
    colour.blue = static_cast<unsigned short>(blue_of(rgb) * kEightToSixteenBits);
    if (XAllocColor(connection_, DefaultColormap(connection_, DefaultScreen(connection_)),
                    &colour) == 0) {
        throw std::runtime_error("cannot allocate test colour");
    }
    return colour.pixel;
}

std::optional<XEvent> TestClientWindow::wait_for_event(
    const std::function<bool(const XEvent&)>& wanted, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    while (true) {
        while (XPending(connection_) > 0) {
            XEvent event{};
            XNextEvent(connection_, &event);
            if (wanted(event)) {
                return event;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd readable{ConnectionNumber(connection_), POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(left.count()));
    }
}

}  // namespace e2e::selftest
