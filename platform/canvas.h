#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// How a canvas writes single pixels. Pixels that go to the display are not
// read here again, and the X server reads them from its own cache: streamed
// past the cache, a row of sixteen fills makes one whole cache line that
// never has to be fetched first. Pixels read again soon belong in the cache.
enum class PixelWrites { cached, streamed };

// What the program draws with: a pixel buffer seen through an origin and a
// clip rectangle. Fills outside the clip rectangle or the buffer have no
// effect, so drawing can never write outside the buffer. All colours the
// program uses are opaque, so a fill replaces pixels rather than blending.
class Canvas {
public:
    // `target` must be QImage::Format_RGB32 or Format_ARGB32. Canvas point
    // (0, 0) lies at `origin` in the target; `clip` is in canvas points.
    Canvas(QImage& target, const QRect& clip, const QPoint& origin = {},
           PixelWrites writes = PixelWrites::cached);
    // Makes streamed pixels visible to every other reader, such as the X
    // server; due before the buffer is handed on.
    void settle() const;

    // The area drawing can change, in canvas points: the clip rectangle as
    // far as it lies on the buffer.
    const QRect& clip_rect() const { return clip; }

    // Fills the pixels whose centres lie in `rect`.
    void fill(const QRectF& rect, const Colorf& colour);

    PixelWrites pixel_writes() const { return writes; }

    // Fills the pixels from (x1, y1) up to, not including, (x2, y2).
    void fill(int x1, int y1, int x2, int y2, Pixel pixel) {
        if (writes == PixelWrites::streamed) {
            fill_as<PixelWrites::streamed>(x1, y1, x2, y2, pixel);
        } else {
            fill_as<PixelWrites::cached>(x1, y1, x2, y2, pixel);
        }
    }

    // The same, for a caller that knows how this canvas writes, so that a
    // loop of fills does not ask each time: the cells' fills, 422,500 in
    // every frame. Inline and cheap: a one-pixel fill, which is what a cell
    // is, takes a short path, and where the call shows the size the
    // compiler drops the general one.
    template <PixelWrites kind>
    void fill_as(int x1, int y1, int x2, int y2, Pixel pixel) {
        if (std::int64_t{x2} - x1 == 1 && std::int64_t{y2} - y1 == 1) {
            fill_pixel<kind>(x1, y1, pixel);
            return;
        }
        const std::ptrdiff_t left = std::max<std::ptrdiff_t>(x1, clip_left);
        const std::ptrdiff_t top = std::max<std::ptrdiff_t>(y1, clip_top);
        const std::ptrdiff_t right = std::min<std::ptrdiff_t>(x2, clip_right);
        const std::ptrdiff_t bottom = std::min<std::ptrdiff_t>(y2, clip_bottom);
        for (std::ptrdiff_t y = top; y < bottom; ++y) {
            const std::ptrdiff_t row = origin_offset + y * stride;
            for (std::ptrdiff_t x = left; x < right; ++x) {
                pixels[row + x] = pixel.value;
            }
        }
    }

private:
    template <PixelWrites kind>
    void fill_pixel(std::ptrdiff_t x, std::ptrdiff_t y, Pixel pixel) {
        // One unsigned comparison per axis: a point left of or above the
        // clip wraps around to a huge offset. The row first: along a row of
        // fills its test does not change, and the compiler can take it out
        // of such a loop.
        const bool row_inside = static_cast<std::size_t>(y - clip_top) <
                                static_cast<std::size_t>(clip_bottom - clip_top);
        const bool column_inside = static_cast<std::size_t>(x - clip_left) <
                                   static_cast<std::size_t>(clip_right - clip_left);
        if (row_inside && column_inside) {
            std::uint32_t* const at = &pixels[origin_offset + y * stride + x];
#if defined(__SSE2__)
            if constexpr (kind == PixelWrites::streamed) {
                _mm_stream_si32(reinterpret_cast<int*>(at), static_cast<int>(pixel.value));
                return;
            }
#endif
            *at = pixel.value;
        }
    }

    QRect clip;
    // What the fills use is all held in std::ptrdiff_t, a type that no
    // pixel write can alias: in a loop of fills the compiler then keeps
    // these in registers instead of reloading them after every pixel.
    std::ptrdiff_t clip_left = 0;
    std::ptrdiff_t clip_top = 0;
    std::ptrdiff_t clip_right = 0;    // exclusive
    std::ptrdiff_t clip_bottom = 0;   // exclusive
    std::uint32_t* pixels = nullptr;  // the buffer's first pixel
    std::ptrdiff_t stride = 0;        // pixels per buffer row
    // Index of canvas point (0, 0) in `pixels`; it may lie outside the
    // buffer, but every index formed for a pixel inside the clip does not.
    std::ptrdiff_t origin_offset = 0;
    PixelWrites writes = PixelWrites::cached;
};
