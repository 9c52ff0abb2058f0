/*
 * Builds a Canvas over a QImage and fills device rectangles on it. The constructor cuts the
 * requested clip to the buffer, then picks one point scale: unit and doubled canvases reach a
 * point's pixels through one origin offset, while a scaled canvas gets per-column and per-row
 * pixel tables from make_runs. The header's inline fills read only the fields set here (clip
 * bounds, stride, origin_offset, run tables), and fill_device serves their general path.
 */
#include "platform/canvas.h"

#include <algorithm>
#include <cstddef>
#include <utility>

Canvas::Canvas(QImage& target, const QRect& clip, const QPoint& origin, PixelWrites writes)
    : Canvas(target, QTransform(), clip, origin, writes) {}

Canvas::Canvas(QImage& target, const QTransform& to_device, const QRect& requested_clip,
               const QPoint& origin, PixelWrites writes)
    : mapping(to_device), device_origin(origin), writes(writes) {
    // The buffer's extent in device pixels.
    const QRect buffer(-origin, target.size());
    device_clip = requested_clip.intersected(buffer);
    if (!DeviceMapping::accepts(to_device) || device_clip.isEmpty()) {
        // With an empty clip, clip_left..clip_bottom stay 0, so inside_clip fails for every point
        // and the null `pixels` is never written.
        device_clip = QRect();
        return;  // nothing can be drawn, and the buffer may have no pixels
    }
    // Pixels per row: a 1920-pixel RGB32 row of 7680 bytes gives 1920.
    stride = target.bytesPerLine() / static_cast<std::ptrdiff_t>(sizeof(std::uint32_t));
    pixels = reinterpret_cast<std::uint32_t*>(target.bits());
    const QPoint shift = mapping.offset();
    const QPoint first_pixel = shift + origin;  // of point (0, 0), on a unit or doubled canvas
    if (mapping.is_unit()) {
        clip = device_clip.translated(-shift);
        // fill_pixel adds y * stride + x to this; fill_block adds twice that, one block being two
        // pixels each way.
        origin_offset = static_cast<std::ptrdiff_t>(first_pixel.y()) * stride + first_pixel.x();
    } else if (holds_whole_blocks()) {
        scale = PointScale::doubled;
        const QRect blocks = device_clip.translated(-shift);
        // The halving is exact because holds_whole_blocks found all four even: blocks at x 4,
        // width 10 give points from 2, width 5.
        clip = QRect(blocks.x() / 2, blocks.y() / 2, blocks.width() / 2, blocks.height() / 2);
        origin_offset = static_cast<std::ptrdiff_t>(first_pixel.y()) * stride + first_pixel.x();
    } else {
        scale = PointScale::scaled;
        make_runs();
    }
    clip_left = clip.left();
    clip_top = clip.top();
    clip_right = clip.left() + clip.width();
    clip_bottom = clip.top() + clip.height();
}

bool Canvas::holds_whole_blocks() const {
    if (!mapping.is_doubled()) {
        return false;
    }
    const QRect blocks = device_clip.translated(-mapping.offset());
    // An odd edge would cut a 2 x 2 block, so such a clip falls to the scaled tables.
    const auto even = [](int value) { return value % 2 == 0; };
    return even(blocks.x()) && even(blocks.y()) && even(blocks.width()) && even(blocks.height());
}

namespace {

// The points along one axis whose device pixels meet the range from `first`
// up to `end`, each with its pixels there. Points narrower than a pixel
// (at ratios below 1) may meet none between two that do.
struct AxisRuns {
    int first_point = 0;
    std::vector<DeviceMapping::Run> runs;
};

template <typename RunOf>
AxisRuns runs_meeting(std::pair<int, int> near, int first, int end, RunOf run_of) {
    std::vector<DeviceMapping::Run> runs;
    // A 64-bit counter, so the loop ends even when near.second is INT_MAX.
    for (std::int64_t point = near.first; point <= near.second; ++point) {
        const DeviceMapping::Run run = run_of(static_cast<double>(point));
        runs.push_back({std::max(run.first, first), std::min(run.end, end)});
    }
    const auto meets = [](const DeviceMapping::Run& run) { return run.first < run.end; };
    const auto from = std::find_if(runs.begin(), runs.end(), meets);
    // Only leading and trailing runs that miss the range are dropped; one inside keeps first >=
    // end, and its count is clamped to 0 below, so it writes nothing.
    const auto to = std::find_if(runs.rbegin(), runs.rend(), meets).base();
    if (from >= to) {
        return {};
    }
    return {.first_point = near.first + static_cast<int>(from - runs.begin()),
            .runs = std::vector<DeviceMapping::Run>(from, to)};
}

}  // namespace

void Canvas::make_runs() {
    const int left = device_clip.left();
    const int right = left + device_clip.width();
    const int top = device_clip.top();
    const int bottom = top + device_clip.height();
    const AxisRuns across = runs_meeting(mapping.columns_near(left, right), left, right,
                                         [this](double x) { return mapping.columns(x, 1); });
    const AxisRuns down = runs_meeting(mapping.rows_near(top, bottom), top, bottom,
                                       [this](double y) { return mapping.rows(y, 1); });
    if (across.runs.empty() || down.runs.empty()) {
        return;  // no point shows: the clip stays empty
    }
    auto table = std::make_shared<std::vector<PixelRun>>();
    table->reserve(across.runs.size() + down.runs.size());
    // The runs say where in the buffer the pixels lie.
    const std::ptrdiff_t x = device_origin.x();
    const std::ptrdiff_t y = device_origin.y();
    for (const DeviceMapping::Run& run : across.runs) {
        // Column entries are buffer columns; row entries are already multiplied by stride, so
        // fill_point adds rows.first and columns.first to get the pixel index.
        table->push_back({x + run.first, std::max(run.end - run.first, 0)});
    }
    for (const DeviceMapping::Run& run : down.runs) {
        table->push_back({(y + run.first) * stride, std::max(run.end - run.first, 0)});
    }
    // These point into the shared vector that `runs` keeps alive, so they stay valid in copies of
    // the canvas.
    column_runs = table->data();
    row_runs = table->data() + across.runs.size();
    runs = std::move(table);
    // The clip starts at the first point that shows, so fill_point indexes the tables by x -
    // clip_left and y - clip_top.
    clip = QRect(across.first_point, down.first_point, static_cast<int>(across.runs.size()),
                 static_cast<int>(down.runs.size()));
}

void Canvas::settle() const {
#if defined(__SSE2__)
    if (writes == PixelWrites::streamed) {
        _mm_sfence();
    }
#endif
}

void Canvas::fill(const QRectF& rect, const Colorf& colour) {
    if (std::isnan(rect.x()) || std::isnan(rect.y()) || std::isnan(rect.width()) ||
        std::isnan(rect.height())) {
        return;  // covers no pixel
    }
    fill_device(mapping.map(rect), Pixel::from(colour));
}

void Canvas::fill_device(const QRect& device, Pixel pixel) {
    // Moved into buffer coordinates; an empty intersection has no rows, so nothing is written.
    const QRect area = device.intersected(device_clip).translated(device_origin);
    for (int y = area.top(); y < area.top() + area.height(); ++y) {
        std::uint32_t* const row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        std::fill(row + area.left(), row + area.left() + area.width(), pixel.value);
    }
}
