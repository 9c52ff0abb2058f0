#include "support/screen_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "support/rgb.h"
#include "support/x_error_log.h"

namespace e2e {
namespace {

constexpr unsigned kBitsPerChannel = 8;
constexpr unsigned kChannelMaximum = 0xff;

// One colour channel of a TrueColor pixel, as described by the visual's
// mask: where its bits are and how many there are. Scales to 8 bits so a
// 16-bit server still yields comparable 0xRRGGBB values.
class ChannelMask {
public:
    explicit ChannelMask(unsigned long mask)
        : mask_(mask),
          shift_(mask == 0 ? 0 : static_cast<unsigned>(std::countr_zero(mask))),
          bits_(static_cast<unsigned>(std::popcount(mask))) {}

    unsigned eight_bit_value(unsigned long pixel) const {
        if (bits_ == 0) {
            return 0;
        }
        const unsigned long raw = (pixel & mask_) >> shift_;
        if (bits_ == kBitsPerChannel) {
            return static_cast<unsigned>(raw);
        }
        const unsigned long maximum = (1ul << bits_) - 1;
        return static_cast<unsigned>((raw * kChannelMaximum + maximum / 2) / maximum);
    }

private:
    unsigned long mask_;
    unsigned shift_;
    unsigned bits_;
};

struct ImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

Rectangle screen_area(Display* display) {
    const int screen = DefaultScreen(display);
    return {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

}  // namespace

Screenshot grab_screen(Display* display, std::optional<Rectangle> area) {
    XErrorLog::install();
    const Rectangle whole_screen = screen_area(display);
    const Rectangle wanted = area.value_or(whole_screen);
    if (wanted.is_empty() || !whole_screen.contains(wanted)) {
        std::ostringstream message;
        message << "cannot grab " << wanted << " from a " << whole_screen.width << "x"
                << whole_screen.height << " screen";
        throw std::invalid_argument(message.str());
    }

    const Window root = DefaultRootWindow(display);
    XWindowAttributes root_attributes{};
    if (XGetWindowAttributes(display, root, &root_attributes) == 0) {
        throw std::runtime_error("cannot read the root window's visual");
    }
    const Visual* visual = root_attributes.visual;
    if (visual->c_class != TrueColor && visual->c_class != DirectColor) {
        throw std::runtime_error("screen grabs need a TrueColor root visual");
    }

    const std::unique_ptr<XImage, ImageDeleter> image(
        XGetImage(display, root, wanted.x, wanted.y, static_cast<unsigned>(wanted.width),
                  static_cast<unsigned>(wanted.height), AllPlanes, ZPixmap));
    if (!image) {
        throw std::runtime_error("XGetImage failed: " + XErrorLog::last_error());
    }

    const ChannelMask red(visual->red_mask);
    const ChannelMask green(visual->green_mask);
    const ChannelMask blue(visual->blue_mask);
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(wanted.width) *
                   static_cast<std::size_t>(wanted.height));
    for (int y = 0; y < wanted.height; ++y) {
        for (int x = 0; x < wanted.width; ++x) {
            // XGetPixel honours the image's byte order and bits per pixel.
            const unsigned long value = XGetPixel(image.get(), x, y);
            pixels.push_back(make_rgb(red.eight_bit_value(value), green.eight_bit_value(value),
                                      blue.eight_bit_value(value)));
        }
    }
    return Screenshot(wanted.width, wanted.height, std::move(pixels));
}

}  // namespace e2e
