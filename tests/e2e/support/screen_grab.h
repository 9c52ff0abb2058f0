#pragma once

#include <optional>

#include "support/rectangle.h"
#include "support/screenshot.h"
#include "support/x_types.h"

namespace e2e {

// Reads what the server shows: the whole screen, or an area in root
// coordinates (e.g. a window_rectangle). Without a compositor the root
// window's contents are exactly the visible pixels. Throws
// std::invalid_argument if the area is empty or not fully on the screen, and
// std::runtime_error if the server cannot deliver the image.
Screenshot grab_screen(Display* display, std::optional<Rectangle> area = std::nullopt);

}  // namespace e2e
