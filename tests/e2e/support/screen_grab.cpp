/*
 * Reads pixels from the X root window into a Screenshot. grab_screen calls XErrorLog::install
 * first, then checks the wanted area against the default screen's size. It also checks that the
 * default visual's channel masks match 0xRRGGBB. Only after both checks pass does it fetch a
 * ZPixmap image with XGetImage and copy each pixel, masked to 24 bits, row by row from the top.
 * The XImage is held by a unique_ptr whose deleter calls XDestroyImage, so it is freed on both the
 * normal return and any later throw.
 */
#include "support/screen_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <sstream>
#include <stdexcept>

#include "support/x_error_log.h"

namespace e2e {
namespace {

// The visual of a VirtualScreen (depth 24): eight bits a channel, so a pixel
// value is 0xRRGGBB already.
constexpr unsigned long red_mask = 0xff0000;
constexpr unsigned long green_mask = 0x00ff00;
constexpr unsigned long blue_mask = 0x0000ff;

struct ImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// Rejects empty or negative sizes and any area crossing an edge; on an 800x600 screen {790, 0, 20,
// 10} fails because 790 + 20 = 810 > 800.
bool is_on_screen(const Rectangle& area, int screen_width, int screen_height) {
    return area.width > 0 && area.height > 0 && area.x >= 0 && area.y >= 0 &&
           area.x + area.width <= screen_width && area.y + area.height <= screen_height;
}

}  // namespace

Screenshot grab_screen(Display* display, std::optional<Rectangle> area) {
    XErrorLog::install();
    const int screen = DefaultScreen(display);
    const Rectangle whole_screen{0, 0, DisplayWidth(display, screen),
                                 DisplayHeight(display, screen)};
    const Rectangle wanted = area.value_or(whole_screen);
    // Checked before asking the server, because XGetImage on a rectangle outside the root window
    // gives a BadMatch error instead of an image.
    if (!is_on_screen(wanted, whole_screen.width, whole_screen.height)) {
        std::ostringstream message;
        message << "cannot grab " << wanted << " from a " << whole_screen.width << "x"
                << whole_screen.height << " screen";
        throw std::invalid_argument(message.str());
    }
    const Visual* visual = DefaultVisual(display, screen);
    // Equal masks mean a raw pixel value already is 0xRRGGBB, so no channel shifting is needed
    // below; a 16-bit visual fails here.
    if (visual->red_mask != red_mask || visual->green_mask != green_mask ||
        visual->blue_mask != blue_mask) {
        throw std::runtime_error("screen grabs need a screen of eight bits per colour channel");
    }

    const std::unique_ptr<XImage, ImageDeleter> image(
        XGetImage(display, DefaultRootWindow(display), wanted.x, wanted.y,
                  static_cast<unsigned>(wanted.width), static_cast<unsigned>(wanted.height),
                  AllPlanes, ZPixmap));
    if (!image) {
        throw std::runtime_error("the X server delivered no image");
    }
    std::vector<std::uint32_t> pixels;
    // Multiplied in size_t, so the reservation cannot overflow int for large areas.
    pixels.reserve(static_cast<std::size_t>(wanted.width) *
                   static_cast<std::size_t>(wanted.height));
    for (int y = 0; y < wanted.height; ++y) {
        // The mask drops any bits above the 24 colour bits, so a 32-bit pixel 0xff2a7f3c is stored
        // as 0x2a7f3c.
        for (int x = 0; x < wanted.width; ++x) {
            // XGetPixel honours the image's byte order and bits per pixel.
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image.get(), x, y) &
                                                        (red_mask | green_mask | blue_mask)));
        }
    }
    // The vector holds exactly width * height values by construction, so the Screenshot
    // constructor's size check passes.
    return Screenshot(wanted.width, wanted.height, std::move(pixels));
}

}  // namespace e2e
