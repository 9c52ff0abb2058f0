#pragma once

#include <ostream>

namespace e2e {

// An area in root-window (screen) coordinates.
struct Rectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const Rectangle&) const = default;
};

// Lets GoogleTest print rectangles readably in failure messages.
inline std::ostream& operator<<(std::ostream& stream, const Rectangle& rectangle) {
    return stream << rectangle.width << "x" << rectangle.height << "+" << rectangle.x << "+"
                  << rectangle.y;
}

}  // namespace e2e
