#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/device_mapping.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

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

// How canvas points lie on the buffer's pixels. At a device pixel ratio of
// 1 each point is one pixel (unit). At 200 %, the usual ratio of a HiDPI
// desktop, each point is a 2 x 2 block (doubled), and the clip holds whole
// blocks. At any other ratio a point covers the device pixels Qt paints for
// it, one or two wide at 125 to 175 %, which tables made for the clip give
// (scaled).
enum class PointScale { unit, doubled, scaled };

// What the program draws with: a pixel buffer seen through a mapping from
// canvas points to its pixels and a clip rectangle. Fills outside the clip
// rectangle or the buffer have no effect, so drawing can never write outside
// the buffer. All colours the program uses are opaque, so a fill replaces
// pixels rather than blending. A fill covers exactly the pixels Qt's own
// aliased fill of the same rectangle would: at a device pixel ratio of 1
// the pixels of the rectangle, at others its device pixels (DeviceMapping).
class Canvas {
public:
    // `target` must be QImage::Format_RGB32 or Format_ARGB32. Canvas point
    // (0, 0) lies at `origin` in the target, one point one pixel; `clip` is
    // in canvas points.
    Canvas(QImage& target, const QRect& clip, const QPoint& origin = {},
           PixelWrites writes = PixelWrites::cached);
    // The same at any device pixel ratio: canvas points map to device
    // pixels by `to_device`, a painter's deviceTransform() while Qt paints,
    // and device pixel (0, 0) lies at `origin` in the target; `device_clip`
    // is in device pixels. A canvas draws nothing where DeviceMapping does
    // not accept the transform.
    Canvas(QImage& target, const QTransform& to_device, const QRect& device_clip,
           const QPoint& origin = {}, PixelWrites writes = PixelWrites::cached);
    // Makes streamed pixels visible to every other reader, such as the X
    // server; due before the buffer is handed on.
    void settle() const;

    // The area drawing can change, in canvas points: the points whose
    // pixels lie in the clip rectangle and on the buffer.
    const QRect& clip_rect() const { return clip; }

    // Fills the pixels of `rect`, as Qt's aliased fill does.
    void fill(const QRectF& rect, const Colorf& colour);

    PixelWrites pixel_writes() const { return writes; }
    PointScale point_scale() const { return scale; }

    // Fills the points from (x1, y1) up to, not including, (x2, y2).
    void fill(int x1, int y1, int x2, int y2, Pixel pixel) {
        switch (scale) {
            case PointScale::unit:
                fill_any<PointScale::unit>(x1, y1, x2, y2, pixel);
                return;
            case PointScale::doubled:
                fill_any<PointScale::doubled>(x1, y1, x2, y2, pixel);
                return;
            case PointScale::scaled:
                fill_any<PointScale::scaled>(x1, y1, x2, y2, pixel);
                return;
        }
    }

    // The same, for a caller that knows how this canvas writes and scales
    // (`kind` and `point_scale` must be its pixel_writes() and its
    // point_scale()), so that a loop of fills does not ask each time: the
    // cells' fills, 422,500 in every frame. Inline and cheap: a one-point
    // fill, which is what a cell is, takes a short path, and where the call
    // shows the size the compiler drops the general one.
    template <PixelWrites kind, PointScale point_scale>
    void fill_as(int x1, int y1, int x2, int y2, Pixel pixel) {
        if (std::int64_t{x2} - x1 == 1 && std::int64_t{y2} - y1 == 1) {
            if constexpr (point_scale == PointScale::unit) {
                fill_pixel<kind>(x1, y1, pixel);
            } else if constexpr (point_scale == PointScale::doubled) {
                fill_block<kind>(x1, y1, pixel);
            } else {
                fill_point<kind>(x1, y1, pixel);
            }
            return;
        }
        if constexpr (point_scale == PointScale::unit) {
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
        } else {
            const auto width = static_cast<double>(x2) - x1;
            const auto height = static_cast<double>(y2) - y1;
            fill_device(mapping.map(QRectF(x1, y1, width, height)), pixel);
        }
    }

private:
    // The device pixels of a scaled canvas's points along one axis, as far
    // as they lie in the clip: `count` pixel columns from column `first`,
    // or `count` rows from the one that starts at index `first`.
    struct PixelRun {
        std::ptrdiff_t first = 0;
        std::ptrdiff_t count = 0;
    };

    template <PointScale point_scale>
    void fill_any(int x1, int y1, int x2, int y2, Pixel pixel) {
        if (writes == PixelWrites::streamed) {
            fill_as<PixelWrites::streamed, point_scale>(x1, y1, x2, y2, pixel);
        } else {
            fill_as<PixelWrites::cached, point_scale>(x1, y1, x2, y2, pixel);
        }
    }

    // One unsigned comparison per axis: a point left of or above the clip
    // wraps around to a huge offset. The row first: along a row of fills
    // its test does not change, and the compiler can take it out of such a
    // loop.
    bool inside_clip(std::ptrdiff_t x, std::ptrdiff_t y) const {
        const bool row_inside = static_cast<std::size_t>(y - clip_top) <
                                static_cast<std::size_t>(clip_bottom - clip_top);
        const bool column_inside = static_cast<std::size_t>(x - clip_left) <
                                   static_cast<std::size_t>(clip_right - clip_left);
        return row_inside && column_inside;
    }

    template <PixelWrites kind>
    static void write(std::uint32_t* at, Pixel pixel) {
#if defined(__SSE2__)
        if constexpr (kind == PixelWrites::streamed) {
            _mm_stream_si32(reinterpret_cast<int*>(at), static_cast<int>(pixel.value));
            return;
        }
#endif
        *at = pixel.value;
    }

    // Two neighbouring pixels in one write.
    template <PixelWrites kind>
    static void write_pair(std::uint32_t* at, Pixel pixel) {
        const std::uint64_t pair = std::uint64_t{pixel.value} << 32 | pixel.value;
#if defined(__SSE2__) && defined(__x86_64__)
        if constexpr (kind == PixelWrites::streamed) {
            _mm_stream_si64(reinterpret_cast<long long*>(at), static_cast<long long>(pair));
            return;
        }
#endif
        std::memcpy(at, &pair, sizeof pair);
    }

    // The pixels of a point one or two wide, in a row.
    template <PixelWrites kind>
    static void write_narrow(std::uint32_t* at, std::ptrdiff_t count, Pixel pixel) {
        if (count == 2) {
            write_pair<kind>(at, pixel);
        } else if (count == 1) {
            write<kind>(at, pixel);
        }
    }

    // The rows of a larger point; out of the cells' loop, which then keeps
    // its registers for the common points.
    template <PixelWrites kind>
    [[gnu::noinline]] static void write_wide(std::uint32_t* at, std::ptrdiff_t stride,
                                             std::ptrdiff_t rows, std::ptrdiff_t columns,
                                             Pixel pixel) {
        for (std::ptrdiff_t row = 0; row < rows; ++row, at += stride) {
            for (std::ptrdiff_t column = 0; column < columns; ++column) {
                write<kind>(at + column, pixel);
            }
        }
    }

    // A point of a unit canvas: one pixel.
    template <PixelWrites kind>
    void fill_pixel(std::ptrdiff_t x, std::ptrdiff_t y, Pixel pixel) {
        if (inside_clip(x, y)) {
            write<kind>(&pixels[origin_offset + y * stride + x], pixel);
        }
    }

    // A point of a doubled canvas: a 2 x 2 block, found by arithmetic
    // alone, so that a loop of fills keeps all it needs in registers.
    template <PixelWrites kind>
    void fill_block(std::ptrdiff_t x, std::ptrdiff_t y, Pixel pixel) {
        if (inside_clip(x, y)) {
            std::uint32_t* const at = &pixels[origin_offset + 2 * (y * stride + x)];
            write_pair<kind>(at, pixel);
            write_pair<kind>(at + stride, pixel);
        }
    }

    // A point of a scaled canvas: its device pixels, from the tables.
    template <PixelWrites kind>
    void fill_point(std::ptrdiff_t x, std::ptrdiff_t y, Pixel pixel) {
        if (inside_clip(x, y)) {
            const PixelRun rows = row_runs[y - clip_top];
            const PixelRun columns = column_runs[x - clip_left];
            std::uint32_t* const at = &pixels[rows.first + columns.first];
            if (rows.count <= 2 && columns.count <= 2) [[likely]] {
                write_narrow<kind>(at, columns.count, pixel);
                if (rows.count == 2) {
                    write_narrow<kind>(at + stride, columns.count, pixel);
                }
                return;
            }
            write_wide<kind>(at, stride, rows.count, columns.count, pixel);
        }
    }

    // Fills `device` (in device pixels) as far as it lies in the clip.
    void fill_device(const QRect& device, Pixel pixel);
    // Whether every point of the clip is a whole 2 x 2 block of it.
    bool holds_whole_blocks() const;
    // The tables of a scaled canvas.
    void make_runs();

    DeviceMapping mapping{QTransform()};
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
    // Index of the first pixel of canvas point (0, 0) in `pixels` on a unit
    // or doubled canvas; it may lie outside the buffer, but every index
    // formed for a pixel inside the clip does not.
    std::ptrdiff_t origin_offset = 0;
    // The clip rectangle in device pixels, and where device pixel (0, 0)
    // lies in the buffer.
    QRect device_clip;
    QPoint device_origin;
    // A scaled canvas's pixels of each point column and row of its clip
    // rectangle, shared by its copies.
    std::shared_ptr<const std::vector<PixelRun>> runs;
    const PixelRun* column_runs = nullptr;
    const PixelRun* row_runs = nullptr;
    PixelWrites writes = PixelWrites::cached;
    PointScale scale = PointScale::unit;
};
