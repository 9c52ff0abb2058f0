#include "app/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

namespace {

constexpr QRect box_geometry{0, 0, 200, 21};
constexpr QSize arrow_size{9, 5};
// How far a pixel may stray from the reference drawing, per channel: what
// two antialiased drawings of one shape may differ by in rounding.
constexpr int tolerance = 8;

struct Theme {
    const char* name;
    const char* directory;
    QColor arrow;
};

// The box as the program makes it, drawn under the application's style sheet
// at a device pixel ratio, as on a screen of that scale.
QImage draw_box(qreal ratio) {
    QWidget window;
    auto* box = new QComboBox(&window);
    box->addItems({QStringLiteral("4-er Nachbarschaft"), QStringLiteral("8-er Nachbarschaft")});
    box->setGeometry(box_geometry);
    box->ensurePolished();
    const QSize pixels(static_cast<int>(std::ceil(box_geometry.width() * ratio)),
                       static_cast<int>(std::ceil(box_geometry.height() * ratio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    box->render(&image);
    return image;
}

// Where the drawings differ, in device pixels.
QRect difference(const QImage& one, const QImage& other) {
    QRect area;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            if (one.pixel(x, y) != other.pixel(x, y)) {
                area |= QRect(x, y, 1, 1);
            }
        }
    }
    return area;
}

int largest_channel_difference(QRgb one, QRgb other) {
    return std::max({std::abs(qRed(one) - qRed(other)), std::abs(qGreen(one) - qGreen(other)),
                     std::abs(qBlue(one) - qBlue(other))});
}

class Arrow : public ::testing::TestWithParam<std::tuple<Theme, qreal>> {
protected:
    void TearDown() override { qApp->setStyleSheet(QString()); }
};

// The box's arrow is a shape, not a picture: at every scale it is drawn in
// the screen's own pixels, as sharp as the text beside it. It is the 9 x 5
// wedge that the theme's borders make, placed where it stands at scale 1.
TEST_P(Arrow, IsTheWedgeDrawnInTheScreensOwnPixels) {
    const auto& [theme, ratio] = GetParam();
    const QString sheet = load_theme(theme.directory, GLUTHEIDE_SOURCE_DIR);
    qApp->setStyleSheet(sheet +
                        QStringLiteral("QComboBox::down-arrow { image: none; border: none; }"));
    const QImage without_arrow_at_one = draw_box(1);
    const QImage without_arrow = draw_box(ratio);
    qApp->setStyleSheet(sheet);
    const QRect place = difference(draw_box(1), without_arrow_at_one);
    ASSERT_EQ(place.size(), arrow_size);
    const QImage drawn = draw_box(ratio);

    QImage expected = without_arrow;
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.arrow);
        const QPointF corner = place.topLeft();
        painter.drawPolygon(QPolygonF{corner, corner + QPointF(4, 5), corner + QPointF(5, 5),
                                      corner + QPointF(9, 0)});
    }

    const QRect arrow_pixels = difference(expected, without_arrow);
    ASSERT_FALSE(arrow_pixels.isEmpty());
    int strayed = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (largest_channel_difference(drawn.pixel(x, y), expected.pixel(x, y)) > tolerance) {
                ++strayed;
            }
        }
    }
    EXPECT_EQ(strayed, 0) << "pixels that differ from the wedge, of an arrow of "
                          << arrow_pixels.width() << " x " << arrow_pixels.height();
}

INSTANTIATE_TEST_SUITE_P(
    Scales, Arrow,
    ::testing::Combine(::testing::Values(Theme{"Aero", "Resources/GUIThemeAero", QColor(0x1b2a49)},
                                         Theme{"Basic", "Resources/GUIThemeBasic", Qt::black}),
                       ::testing::Values(1.0, 1.25, 1.5, 1.75, 2.0, 3.0)),
    [](const auto& info) {
        const std::string percent =
            std::to_string(static_cast<int>(std::lround(std::get<1>(info.param) * 100)));
        return std::string(std::get<0>(info.param).name) + "_" + percent + "Percent";
    });

}  // namespace
