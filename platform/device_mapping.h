#pragma once

#include <QRect>
#include <QRectF>
#include <QTransform>

#include <utility>

// Where a fill lands in device pixels at a device pixel ratio: the pixels
// Qt's raster engine paints for an aliased fill of the same rectangle. It
// maps the rectangle's left edge and its width by the painter's transform
// (a scale and a translation) and rounds the left and the right edge to the
// nearest pixel edge, halves away from zero (qRound). Rounding an edge
// gives the same pixel edge for both rectangles that share it, so fills
// that tile an area also tile its device pixels, without gaps or overlaps.
class DeviceMapping {
public:
    // A run of device pixels along one axis: `first` up to, not including,
    // `end`; empty when end <= first.
    struct Run {
        int first = 0;
        int end = 0;
    };

    // The scales a mapping takes: they keep the pixels of a fill, and the
    // tables of a canvas, in proportion to the area painted.
    static constexpr double min_scale = 1.0 / 16;
    static constexpr double max_scale = 64;

    // `to_device`: a scale and a translation, as QPainter::deviceTransform()
    // gives while Qt paints a widget. It must be accepted().
    explicit DeviceMapping(const QTransform& to_device);

    // Whether `to_device` is a mapping of this kind: no rotation, shear or
    // projection, finite, each scale from min_scale to max_scale.
    static bool accepts(const QTransform& to_device);

    // Whether a point is exactly one device pixel, or exactly a 2 x 2 block,
    // shifted by whole pixels: by offset().
    bool is_unit() const { return has_scale(1); }
    bool is_doubled() const { return has_scale(2); }
    QPoint offset() const { return {static_cast<int>(dx), static_cast<int>(dy)}; }

    // The device columns of a fill from x to x + width, and the rows of one
    // from y to y + height.
    Run columns(double x, double width) const { return run(scale_x, dx, x, width); }
    Run rows(double y, double height) const { return run(scale_y, dy, y, height); }
    // The device pixels of a fill of `rect` (of a positive size).
    QRect map(const QRectF& rect) const;

    // The point whose device pixels hold device pixel `device`: the inverse
    // of map(), for a press on the pixels that a point's fill painted.
    QPoint point_holding(const QPoint& device) const {
        return {point_holding(scale_x, dx, device.x()), point_holding(scale_y, dy, device.y())};
    }

    // The first and the last point whose columns may meet the device
    // columns from `first` up to `end`, and the same for rows: every point
    // before or after them maps wholly outside.
    std::pair<int, int> columns_near(int first, int end) const {
        return points_near(scale_x, dx, first, end);
    }
    std::pair<int, int> rows_near(int first, int end) const {
        return points_near(scale_y, dy, first, end);
    }

private:
    bool has_scale(double scale) const;
    static Run run(double scale, double offset, double position, double length);
    static std::pair<int, int> points_near(double scale, double offset, int first, int end);
    static int point_holding(double scale, double offset, int device);

    double scale_x = 1;
    double scale_y = 1;
    double dx = 0;
    double dy = 0;
};
