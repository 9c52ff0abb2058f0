#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <array>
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

// At any device pixel ratio, a canvas fills exactly the device pixels that
// Qt's own aliased fill of the same rectangle paints, the component's
// offset in its window included, and none outside its clip.
struct RatioCase {
    const char* name;
    double ratio;
    QPoint offset;        // of the painted component, in logical pixels
    QRect device_clip;    // an empty one: the whole buffer
    PointScale expected;  // the way the canvas takes for the ratio and clip

    friend void PrintTo(const RatioCase& c, std::ostream* out) { *out << c.name; }
};

class FillsAtARatio : public ::testing::TestWithParam<RatioCase> {
protected:
    static constexpr QSize logical_size{40, 30};
    static constexpr std::array<QRgb, 3> colours = {qRgb(0, 0, 0), qRgb(0, 255, 0),
                                                    qRgb(255, 0, 0)};

    // A buffer for the ratio, with room for the offset.
    static QImage buffer(double ratio) {
        QImage image((logical_size + QSize(60, 40)) * ratio, QImage::Format_RGB32);
        image.fill(untouched);
        image.setDevicePixelRatio(ratio);
        return image;
    }

    // Each point's colour, so that every fill differs from its neighbours
    // (the points start at -1).
    static QRgb colour_of(int x, int y) {
        return colours[static_cast<std::size_t>(((x + 1) + 2 * (y + 1)) % 3)];
    }
};

TEST_P(FillsAtARatio, CoverTheDevicePixelsOfQtsOwnFills) {
    const RatioCase& c = GetParam();
    QImage qt_fills = buffer(c.ratio);
    QImage canvas_fills = buffer(c.ratio);
    const QRect clip = c.device_clip.isEmpty() ? canvas_fills.rect() : c.device_clip;

    QPainter painter(&qt_fills);
    painter.translate(c.offset);
    Canvas gc(canvas_fills, painter.deviceTransform(), clip);
    EXPECT_EQ(gc.point_scale(), c.expected);
    // One-point fills, as the cells are drawn, and a few larger ones.
    for (int x = -1; x <= logical_size.width(); ++x) {
        for (int y = -1; y <= logical_size.height(); ++y) {
            painter.fillRect(QRect(x, y, 1, 1), colour_of(x, y));
            gc.fill(x, y, x + 1, y + 1, Pixel{colour_of(x, y)});
        }
    }
    for (const QRect& rect : {QRect(3, 5, 7, 4), QRect(20, 1, 13, 9), QRect(-4, 25, 50, 3)}) {
        painter.fillRect(rect, Qt::blue);
        gc.fill(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height(),
                Pixel{qRgb(0, 0, 255)});
    }
    for (const QRectF& rect : {QRectF(0.5, 0.25, 4.5, 3.75), QRectF(10.3, 12.5, 2.2, 6.49)}) {
        painter.fillRect(rect, Qt::yellow);
        gc.fill(rect, Colorf{1.0F, 1.0F, 0.0F, 1.0F});
    }
    painter.end();

    for (int y = 0; y < canvas_fills.height(); ++y) {
        for (int x = 0; x < canvas_fills.width(); ++x) {
            const QRgb expected = clip.contains(x, y) ? qt_fills.pixel(x, y) : untouched;
            ASSERT_EQ(canvas_fills.pixel(x, y), expected) << "device pixel " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ratios, FillsAtARatio,
    ::testing::Values(
        RatioCase{"At100Percent", 1.0, {0, 0}, {}, PointScale::unit},
        RatioCase{"At100PercentOffset", 1.0, {51, 31}, {}, PointScale::unit},
        RatioCase{"At125Percent", 1.25, {0, 0}, {}, PointScale::scaled},
        RatioCase{"At125PercentOffset", 1.25, {51, 31}, {}, PointScale::scaled},
        RatioCase{"At150Percent", 1.5, {0, 0}, {}, PointScale::scaled},
        RatioCase{"At150PercentOffset", 1.5, {51, 31}, {}, PointScale::scaled},
        RatioCase{"At150PercentClipped", 1.5, {3, 2}, {7, 5, 37, 29}, PointScale::scaled},
        RatioCase{"At175Percent", 1.75, {0, 0}, {}, PointScale::scaled},
        RatioCase{"At175PercentOffset", 1.75, {51, 31}, {}, PointScale::scaled},
        RatioCase{"At200Percent", 2.0, {0, 0}, {}, PointScale::doubled},
        RatioCase{"At200PercentOffset", 2.0, {51, 31}, {}, PointScale::doubled},
        RatioCase{"At200PercentWholeBlocks", 2.0, {3, 2}, {10, 8, 40, 30}, PointScale::doubled},
        // A clip through the middle of blocks: those are filled in part.
        RatioCase{"At200PercentHalfBlocks", 2.0, {3, 2}, {7, 5, 37, 29}, PointScale::scaled},
        RatioCase{"At300Percent", 3.0, {0, 0}, {}, PointScale::scaled},
        RatioCase{"At300PercentOffset", 3.0, {51, 31}, {}, PointScale::scaled},
        // Ratios whose products are not exact in binary, as a screen's DPI
        // or QT_SCALE_FACTOR may give them.
        RatioCase{"At110PercentOffset", 1.1, {51, 31}, {}, PointScale::scaled},
        RatioCase{"AtFourThirdsOffset", 4.0 / 3.0, {51, 31}, {}, PointScale::scaled}),
    [](const auto& info) { return std::string(info.param.name); });

// The scratch image of the fallback paint path holds a part of the device
// pixels: a canvas on it writes them where they lie in that part.
TEST(ScaledCanvas, DrawsIntoAPartOfTheDevicePixels) {
    constexpr double ratio = 1.5;
    const QTransform to_device =
        QTransform::fromTranslate(51, 31) * QTransform::fromScale(ratio, ratio);
    const QRect part(80, 50, 33, 21);
    QImage whole(200, 150, QImage::Format_RGB32);
    whole.fill(untouched);
    QImage scratch(part.size(), QImage::Format_RGB32);
    scratch.fill(untouched);
    Canvas on_whole(whole, to_device, whole.rect());
    Canvas on_part(scratch, to_device, part, -part.topLeft());
    for (int x = -1; x < 60; ++x) {
        for (int y = -1; y < 40; ++y) {
            const Pixel pixel{qRgb(x * 4, y * 6, 7)};
            on_whole.fill(x, y, x + 1, y + 1, pixel);
            on_part.fill(x, y, x + 1, y + 1, pixel);
        }
    }
    EXPECT_EQ(scratch, whole.copy(part));
}

// Points far away, where offsets could wrap around, write nothing; a fill
// of everything covers the clip and nothing more.
TEST(ScaledCanvas, FarPointsAndHugeFillsKeepToTheClip) {
    const QRect clip(6, 4, 30, 20);
    for (const double ratio : {1.5, 2.0}) {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(untouched);
        Canvas gc(image, QTransform::fromScale(ratio, ratio), clip, QPoint(),
                  PixelWrites::streamed);
        for (const int x : {INT_MIN, -1'000'000, 1'000'000, INT_MAX - 1}) {
            for (const int y : {INT_MIN, 0, 5, INT_MAX - 1}) {
                gc.fill(x, y, x + 1, y + 1, red);
                gc.fill(y, x, y + 1, x + 1, red);
            }
        }
        gc.settle();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                ASSERT_EQ(image.pixel(x, y), untouched) << ratio << ": " << x << "," << y;
            }
        }

        gc.fill(INT_MIN, INT_MIN, INT_MAX, INT_MAX, red);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                ASSERT_EQ(image.pixel(x, y), clip.contains(x, y) ? qRgb(255, 0, 0) : untouched)
                    << ratio << ": " << x << "," << y;
            }
        }
    }
}

}  // namespace
