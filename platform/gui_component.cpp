#include "platform/gui_component.h"

#include <QPaintEvent>
#include <QPainter>

GuiComponent::GuiComponent(QWidget* parent) : QWidget(parent) {
    // paintEvent() shows every pixel of the component's picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GuiComponent::request_repaint(const QRect& area) {
    pending_repaint |= area;
}

QRect GuiComponent::process_repaint() {
    const QRect clip_rect = pending_repaint.intersected(rect());
    pending_repaint = QRect();
    if (clip_rect.isEmpty()) {
        return clip_rect;
    }
    render_due = true;
    repaint(clip_rect);
    if (render_due) {
        // Nothing was painted, yet the frame has passed: it is rendered into
        // a canvas that shows nothing.
        render_due = false;
        QImage nowhere;
        Canvas gc(nowhere, QRect());
        on_render(gc, clip_rect);
    }
    return clip_rect;
}

void GuiComponent::paint(Canvas& gc, const QRect& area) {
    if (render_due) {
        render_due = false;
        on_render(gc, area);
        return;
    }
    redraw(gc, area);
}

QImage* GuiComponent::direct_target(QPoint& origin) const {
    // While Qt paints the component, it redirects the painting to the
    // device being painted: the window's backing store, or the pixmap of a
    // grab(). Where that is a plain 32-bit image, unscaled, the canvas can
    // write its pixels directly.
    QPoint offset;
    auto* image = dynamic_cast<QImage*>(redirected(&offset));
    if (image == nullptr || image->devicePixelRatio() != 1.0) {
        return nullptr;
    }
    switch (image->format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            origin = -offset;
            return image;  // all our colours are opaque: the same bits in each
        default:
            return nullptr;
    }
}

void GuiComponent::paintEvent(QPaintEvent* event) {
    const QRect area = event->rect();
    // Drawing straight into the window's pixels saves a copy of the picture
    // in every frame. The canvas clips to one rectangle, so this is only
    // done when that is the whole paint region: outside the region lie
    // widgets that Qt does not repaint now.
    QPoint origin;
    if (QImage* window_pixels = direct_target(origin);
        window_pixels != nullptr && event->region().rectCount() == 1) {
        Canvas gc(*window_pixels, area, origin, PixelWrites::streamed);
        paint(gc, area);
        gc.settle();
        return;
    }
    QImage scratch(area.size(), QImage::Format_RGB32);
    Canvas gc(scratch, area, -area.topLeft());
    paint(gc, area);
    // The painter keeps to the paint region.
    QPainter(this).drawImage(area.topLeft(), scratch);
}
