#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <QImage>

#include <climits>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr QRgb untouched = qRgb(1, 2, 3);
constexpr Pixel red = Pixel::from(Colorf{1.0F, 0.0F, 0.0F, 1.0F});

// A buffer, the clip rectangle asked for and the canvas origin in it.
struct CanvasCase {
    const char* name;
    QSize buffer;
    QRect clip;
    QPoint origin;

    friend void PrintTo(const CanvasCase& c, std::ostream* out) { *out << c.name; }
};

// Pixels that go to the display are written past the cache; the result must
// be the same pixels.
struct WritesCase {
    const char* name;
    PixelWrites writes;

    friend void PrintTo(const WritesCase& c, std::ostream* out) { *out << c.name; }
};

class OnePixelFills : public ::testing::TestWithParam<std::tuple<CanvasCase, WritesCase>> {
protected:
    // Coordinates on and around every edge of the clip and of the buffer,
    // and far away, where offsets can wrap around.
    static std::vector<int> around(int low, int high) {
        return {INT_MIN, -1'000'000, low - 1, low, low + 1,   high - 1,
                high,    high + 1,   0,       -1,  1'000'000, INT_MAX - 1};
    }
};

TEST_P(OnePixelFills, SetExactlyTheirPixelInsideTheClipAndNothingElse) {
    const CanvasCase& c = std::get<0>(GetParam());
    const PixelWrites writes = std::get<1>(GetParam()).writes;
    // What the canvas may change, in canvas points.
    const QRect drawable = c.clip.intersected(QRect(-c.origin, c.buffer));
    std::vector<int> xs = around(c.clip.left(), c.clip.left() + c.clip.width());
    for (const int x : around(-c.origin.x(), -c.origin.x() + c.buffer.width())) {
        xs.push_back(x);
    }
    std::vector<int> ys = around(c.clip.top(), c.clip.top() + c.clip.height());
    for (const int y : around(-c.origin.y(), -c.origin.y() + c.buffer.height())) {
        ys.push_back(y);
    }
    for (const int x : xs) {
        for (const int y : ys) {
            QImage image(c.buffer, QImage::Format_RGB32);
            image.fill(untouched);
            Canvas gc(image, c.clip, c.origin, writes);
            gc.fill(x, y, x + 1, y + 1, red);
            gc.settle();

            const bool drawn = drawable.contains(x, y);
            for (int row = 0; row < image.height(); ++row) {
                for (int column = 0; column < image.width(); ++column) {
                    const bool the_pixel =
                        drawn && column == x + c.origin.x() && row == y + c.origin.y();
                    ASSERT_EQ(image.pixel(column, row), the_pixel ? qRgb(255, 0, 0) : untouched)
                        << "fill at " << x << "," << y << ", pixel " << column << "," << row;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Canvases, OnePixelFills,
    ::testing::Combine(
        ::testing::Values(CanvasCase{"ClipInsideTheBuffer", {12, 9}, {3, 2, 5, 4}, {0, 0}},
                          CanvasCase{"ClipBeyondTheBuffer", {8, 6}, {-4, -3, 100, 100}, {0, 0}},
                          CanvasCase{"ShiftedOrigin", {10, 7}, {-2, 1, 6, 5}, {4, 2}},
                          CanvasCase{"NegativeOrigin", {10, 7}, {0, 0, 20, 20}, {-3, -5}},
                          CanvasCase{"EmptyClip", {6, 5}, {2, 2, 0, 0}, {0, 0}},
                          CanvasCase{"ClipOffTheBuffer", {6, 5}, {50, 50, 4, 4}, {0, 0}},
                          CanvasCase{"NoBuffer", {0, 0}, {0, 0, 10, 10}, {0, 0}}),
        ::testing::Values(WritesCase{"Cached", PixelWrites::cached},
                          WritesCase{"Streamed", PixelWrites::streamed})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// Larger fills keep their own path: clamped to the clip, every pixel set.
TEST(CanvasFill, ARectangleIsClampedToTheClip) {
    QImage image(10, 8, QImage::Format_RGB32);
    image.fill(untouched);
    Canvas gc(image, QRect(2, 1, 5, 4));
    gc.fill(0, 2, 4, 100, red);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool inside = x >= 2 && x < 4 && y >= 2 && y < 5;
            ASSERT_EQ(image.pixel(x, y), inside ? qRgb(255, 0, 0) : untouched) << x << "," << y;
        }
    }
}

// A rectangle with a NaN edge covers no pixel centre: it fills nothing
// (and must not turn NaN into an integer on the way).
TEST(CanvasFill, ARectangleWithANaNEdgeFillsNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const QRectF& rect :
         {QRectF(nan, 0, 4, 4), QRectF(0, nan, 4, 4), QRectF(0, 0, nan, 4), QRectF(0, 0, 4, nan)}) {
        QImage image(6, 6, QImage::Format_RGB32);
        image.fill(untouched);
        Canvas gc(image, QRect(0, 0, 6, 6));
        gc.fill(rect, Colorf{1.0F, 0.0F, 0.0F, 1.0F});
        ASSERT_EQ(image.pixel(1, 1), untouched);
    }
}

}  // namespace
