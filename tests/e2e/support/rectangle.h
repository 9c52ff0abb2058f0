#pragma once

#include <ostream>

namespace e2e {

// An area in root-window (screen) coordinates.
struct Rectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int center_x() const { return x + width / 2; }
    int center_y() const { return y + height / 2; }
    bool is_empty() const { return width <= 0 || height <= 0; }

    bool contains(const Rectangle& inner) const {
        return inner.x >= x && inner.y >= y && inner.x + inner.width <= x + width &&
               inner.y + inner.height <= y + height;
    }

    bool operator==(const Rectangle&) const = default;
};

// Lets GoogleTest print rectangles readably in failure messages.
inline std::ostream& operator<<(std::ostream& stream, const Rectangle& rectangle) {
    return stream << rectangle.width << "x" << rectangle.height << "+" << rectangle.x << "+"
                  << rectangle.y;
}

}  // namespace e2e
