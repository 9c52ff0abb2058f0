#include "platform/canvas.h"

Canvas::Canvas(QImage& target, const QRect& requested_clip, const QPoint& origin,
               PixelWrites writes)
    : writes(writes) {
    // The buffer's extent, seen from the canvas.
    const QRect buffer(-origin, target.size());
    clip = requested_clip.intersected(buffer);
    clip_left = clip.left();
    clip_top = clip.top();
    clip_right = clip.left() + clip.width();
    clip_bottom = clip.top() + clip.height();
    if (clip.isEmpty()) {
        return;  // nothing can be drawn, and the buffer may have no pixels
    }
    stride = target.bytesPerLine() / static_cast<std::ptrdiff_t>(sizeof(std::uint32_t));
    pixels = reinterpret_cast<std::uint32_t*>(target.bits());
    origin_offset = static_cast<std::ptrdiff_t>(origin.y()) * stride + origin.x();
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
        return;  // covers no pixel centre
    }
    // A pixel belongs to the rectangle when its centre does.
    const auto first = [](double edge) { return static_cast<int>(std::ceil(edge - 0.5)); };
    const auto clamped = [](double edge) { return std::clamp(edge, -1e9, 1e9); };
    fill(first(clamped(rect.left())), first(clamped(rect.top())),
         first(clamped(rect.left() + rect.width())), first(clamped(rect.top() + rect.height())),
         Pixel::from(colour));
}
