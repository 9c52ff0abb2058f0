#include "options_fixture.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <array>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr QRgb background = qRgb(153, 153, 229);
constexpr std::array<QRgb, 3> cell_colours = {qRgb(0, 0, 0), qRgb(0, 255, 0), qRgb(255, 0, 0)};
constexpr QRgb untouched = qRgb(1, 2, 3);
// The part of the component the tests draw: the field and the background
// around it, up to the panel.
constexpr QRect drawn_area(0, 0, 672, 680);

// Where a logical edge lies on the device: times the ratio, rounded,
// halves away from zero.
int device_edge(double logical, double ratio) {
    return static_cast<int>(std::round(logical * ratio));
}

// The component drawn by Qt into an image of that device pixel ratio, as
// into a window's backing store on a scaled screen, with the component at
// `offset` in it.
struct RatioCase {
    const char* name;
    double ratio;
    QPoint offset;

    friend void PrintTo(const RatioCase& c, std::ostream* out) { *out << c.name; }
};

class DrawnAtARatio : public OptionsFixture, public ::testing::WithParamInterface<RatioCase> {
protected:
    QImage draw(QImage::Format format) {
        const RatioCase& c = GetParam();
        QImage image((drawn_area.size() + QSize(60, 40)) * c.ratio, format);
        image.fill(QColor(untouched));
        image.setDevicePixelRatio(c.ratio);
        options->render(&image, c.offset, QRegion(drawn_area));
        return image;
    }

    // The cell, or -1 for none, whose device pixels along one axis hold
    // device pixel `device`.
    int cell_at(int device, int offset) const {
        const double ratio = GetParam().ratio;
        for (int k = 0; k < field_size; ++k) {
            const double logical = offset + Options::field_origin + k;
            if (device >= device_edge(logical, ratio) && device < device_edge(logical + 1, ratio)) {
                return k;
            }
        }
        return -1;
    }
};

TEST_P(DrawnAtARatio, EveryDevicePixelShowsTheCellOrTheBackgroundUnderIt) {
    const RatioCase& c = GetParam();
    const QImage image = draw(QImage::Format_RGB32);
    std::vector<int> cell_of_column(static_cast<std::size_t>(image.width()));
    for (int x = 0; x < image.width(); ++x) {
        cell_of_column[static_cast<std::size_t>(x)] = cell_at(x, c.offset.x());
    }
    std::vector<int> cell_of_row(static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        cell_of_row[static_cast<std::size_t>(y)] = cell_at(y, c.offset.y());
    }
    const QRect drawn(
        QPoint(device_edge(c.offset.x(), c.ratio), device_edge(c.offset.y(), c.ratio)),
        QPoint(device_edge(c.offset.x() + drawn_area.width(), c.ratio) - 1,
               device_edge(c.offset.y() + drawn_area.height(), c.ratio) - 1));
    const Field& field = options->grid();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int i = cell_of_column[static_cast<std::size_t>(x)];
            const int j = cell_of_row[static_cast<std::size_t>(y)];
            QRgb expected = untouched;
            if (i >= 0 && j >= 0) {
                expected = cell_colours[static_cast<std::size_t>(field[i][j])];
            } else if (drawn.contains(x, y)) {
                expected = background;
            }
            ASSERT_EQ(image.pixel(x, y), expected) << "device pixel " << x << "," << y;
        }
    }
}

// Where the pixels being painted cannot take the canvas's writes (here 16
// bits a pixel), the picture goes through an image of its own at the
// device's resolution: the same device pixels, converted.
TEST_P(DrawnAtARatio, ThroughAScratchImageItShowsTheSamePixels) {
    const QImage direct = draw(QImage::Format_RGB32).convertToFormat(QImage::Format_RGB16);
    const QImage scratch = draw(QImage::Format_RGB16);
    for (int y = 0; y < direct.height(); ++y) {
        for (int x = 0; x < direct.width(); ++x) {
            ASSERT_EQ(scratch.pixel(x, y), direct.pixel(x, y)) << "device pixel " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, DrawnAtARatio,
                         ::testing::Values(RatioCase{"At125Percent", 1.25, {0, 0}},
                                           RatioCase{"At150Percent", 1.5, {0, 0}},
                                           RatioCase{"At150PercentOffset", 1.5, {51, 31}},
                                           RatioCase{"At175Percent", 1.75, {0, 0}},
                                           RatioCase{"At200Percent", 2.0, {0, 0}},
                                           RatioCase{"At200PercentOffset", 2.0, {51, 31}},
                                           RatioCase{"At300Percent", 3.0, {0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

using DrawnByAnotherPainter = OptionsFixture;

// Painted through a painter of someone else's, the component keeps to what
// that painter is set to: here its clip.
TEST_F(DrawnByAnotherPainter, ItKeepsToThatPaintersClip) {
    QImage image(drawn_area.size(), QImage::Format_RGB32);
    image.fill(untouched);
    const QRect clip(100, 80, 50, 40);
    {
        QPainter painter(&image);
        painter.setClipRect(clip);
        options->render(&painter, QPoint(), QRegion(drawn_area));
    }
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!clip.contains(x, y)) {
                ASSERT_EQ(image.pixel(x, y), untouched) << x << "," << y;
            }
        }
    }
    const Field& field = options->grid();
    EXPECT_EQ(image.pixel(120, 90),
              cell_colours[static_cast<std::size_t>(
                  field[120 - Options::field_origin][90 - Options::field_origin])]);
}

// A painter that turns the picture: it maps the picture as it maps
// everything it draws.
TEST_F(DrawnByAnotherPainter, ATurningPainterTurnsThePicture) {
    QImage upright(drawn_area.size(), QImage::Format_RGB32);
    options->render(&upright, QPoint(), QRegion(drawn_area));
    QImage turned(drawn_area.height(), drawn_area.width(), QImage::Format_RGB32);
    {
        QPainter painter(&turned);
        painter.translate(drawn_area.height(), 0);
        painter.rotate(90);
        options->render(&painter, QPoint(), QRegion(drawn_area));
    }
    EXPECT_EQ(turned, upright.transformed(QTransform().rotate(90)));
}

}  // namespace
