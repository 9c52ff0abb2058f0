#include "platform/device_mapping.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Far beyond any buffer, and far enough from an int's limits that a
// rectangle between two such edges still has a width an int can hold.
constexpr double edge_limit = 1 << 28;

bool is_whole(double value) {
    return std::trunc(value) == value;
}

}  // namespace

DeviceMapping::DeviceMapping(const QTransform& to_device)
    : scale_x(to_device.m11()), scale_y(to_device.m22()), dx(to_device.dx()), dy(to_device.dy()) {}

bool DeviceMapping::accepts(const QTransform& to_device) {
    const auto scale_in_range = [](double scale) {
        return scale >= min_scale && scale <= max_scale;  // false for NaN
    };
    const auto offset_in_range = [](double offset) { return std::abs(offset) < edge_limit; };
    return to_device.type() <= QTransform::TxScale && scale_in_range(to_device.m11()) &&
           scale_in_range(to_device.m22()) && offset_in_range(to_device.dx()) &&
           offset_in_range(to_device.dy());
}

bool DeviceMapping::has_scale(double scale) const {
    return scale_x == scale && scale_y == scale && is_whole(dx) && is_whole(dy);
}

QRect DeviceMapping::map(const QRectF& rect) const {
    const Run across = columns(rect.x(), rect.width());
    const Run down = rows(rect.y(), rect.height());
    return {across.first, down.first, across.end - across.first, down.end - down.first};
}

DeviceMapping::Run DeviceMapping::run(double scale, double offset, double position, double length) {
    // As QTransform::mapRect() maps a rectangle, and the raster engine
    // rounds its edges for an aliased fill.
    const double first = scale * position + offset;
    const double end = first + scale * length;
    if (std::isnan(first) || std::isnan(end)) {
        return {};  // covers no pixel
    }
    return {qRound(std::clamp(first, -edge_limit, edge_limit)),
            qRound(std::clamp(end, -edge_limit, edge_limit))};
}

std::pair<int, int> DeviceMapping::points_near(double scale, double offset, int first, int end) {
    // A point two beyond where the range's edge maps back to ends, or
    // starts, more than a pixel's half away from it, so it rounds outside.
    constexpr double margin = 2;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    const double low = std::floor((first - offset) / scale) - margin;
    const double high = std::ceil((end - offset) / scale) + margin;
    return {static_cast<int>(std::clamp(low, lowest, highest)),
            static_cast<int>(std::clamp(high, lowest, highest))};
}

int DeviceMapping::point_holding(double scale, double offset, int device) {
    // Start below the point and walk up: runs follow one another, so the
    // first point whose run ends after the pixel holds it.
    const auto [point, last] = points_near(scale, offset, device, device);
    for (int candidate = point; candidate < last; ++candidate) {
        if (run(scale, offset, candidate, 1).end > device) {
            return candidate;
        }
    }
    return last;
}
