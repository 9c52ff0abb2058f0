#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdint>

// A colour as four floats from 0 to 1: red, green, blue, alpha.
struct Colorf {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 1;
};

// A colour as the canvas stores it, 0xAARRGGBB (QImage::Format_RGB32).
struct Pixel {
    std::uint32_t value = 0;

    // Each channel is the nearest 8-bit value to its float, clamped to 0..1.
    static constexpr Pixel from(const Colorf& colour) {
        return Pixel{channel(colour.alpha) << 24 | channel(colour.red) << 16 |
                     channel(colour.green) << 8 | channel(colour.blue)};
    }

    friend constexpr bool operator==(Pixel, Pixel) = default;

private:
    static constexpr std::uint32_t channel(float value) {
        const double scaled = std::clamp(static_cast<double>(value), 0.0, 1.0) * 255.0;
        return static_cast<std::uint32_t>(scaled + 0.5);
    }
};

// What the program draws with: a pixel buffer seen through an origin and a
// clip rectangle. Fills outside the clip rectangle or the buffer have no
// effect, so drawing can never write outside the buffer. All colours the
// program uses are opaque, so a fill replaces pixels rather than blending.
class Canvas {
public:
    // `target` must be QImage::Format_RGB32 or Format_ARGB32. Canvas point
    // (0, 0) lies at `origin` in the target; `clip` is in canvas points.
    Canvas(QImage& target, const QRect& clip, const QPoint& origin = {});

    // The area drawing can change, in canvas points: the clip rectangle as
    // far as it lies on the buffer.
    const QRect& clip_rect() const { return clip; }

    // Fills the pixels whose centres lie in `rect`.
    void fill(const QRectF& rect, const Colorf& colour);

    // Fills the pixels from (x1, y1) up to, not including, (x2, y2). Called
    // for every cell of the field in every frame, so it stays inline and
    // cheap: a clamp to the clip rectangle and the pixel writes.
    void fill(int x1, int y1, int x2, int y2, Pixel pixel) {
        x1 = std::max(x1, clip_left);
        y1 = std::max(y1, clip_top);
        x2 = std::min(x2, clip_right);
        y2 = std::min(y2, clip_bottom);
        for (int y = y1; y < y2; ++y) {
            const std::ptrdiff_t row = origin_offset + static_cast<std::ptrdiff_t>(y) * stride;
            for (int x = x1; x < x2; ++x) {
                pixels[row + x] = pixel.value;
            }
        }
    }

private:
    QRect clip;
    int clip_left = 0;
    int clip_top = 0;
    int clip_right = 0;               // exclusive
    int clip_bottom = 0;              // exclusive
    std::uint32_t* pixels = nullptr;  // the buffer's first pixel
    std::ptrdiff_t stride = 0;        // pixels per buffer row
    // Index of canvas point (0, 0) in `pixels`; it may lie outside the
    // buffer, but every index formed for a pixel inside the clip does not.
    std::ptrdiff_t origin_offset = 0;
};
