#include "platform/gui_component.h"

#include "platform/device_mapping.h"

#include <QPaintEngine>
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

QImage* GuiComponent::direct_target(QPainter& painter, const QPaintDevice* redirected_to) {
    // While Qt paints the component, it redirects the painting to the
    // device being painted: the window's backing store, the pixmap of a
    // grab() or the image of a render(). A painter on the component paints
    // there through Qt's clip for this painting, in device pixels, and its
    // transform, which holds the device pixel ratio and the component's
    // place. Where the device is a plain 32-bit image and the transform a
    // scale and a translation, the canvas can write the image's pixels
    // directly, just where the painter's own aliased fills would.
    const QPaintEngine* engine = painter.paintEngine();
    if (redirected_to == nullptr || engine == nullptr || engine->systemClip().isEmpty() ||
        !DeviceMapping::accepts(painter.deviceTransform())) {
        return nullptr;
    }
    auto* image = dynamic_cast<QImage*>(engine->paintDevice());
    if (image == nullptr) {
        return nullptr;
    }
    switch (image->format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            return image;  // all our colours are opaque: the same bits in each
        default:
            return nullptr;
    }
}

void GuiComponent::paintEvent(QPaintEvent* event) {
    const QRect area = event->rect();
    QPainter painter(this);
    const QPaintDevice* const redirected_to = redirected(nullptr);
    QImage* pixels = direct_target(painter, redirected_to);
    if (pixels == nullptr) {
        paint_through_scratch(painter, area);
        return;
    }
    // Drawing straight into the pixels being painted saves a copy of the
    // picture in every frame. Pixels for the window (an image) go past the
    // cache; those of a grab (a pixmap) are read back at once.
    const bool into_pixmap = dynamic_cast<const QImage*>(redirected_to) == nullptr;
    const PixelWrites writes = into_pixmap ? PixelWrites::cached : PixelWrites::streamed;
    // Qt keeps this painting to its system clip, in device pixels. A canvas
    // clips to one rectangle, so each of the clip's rectangles gets one: the
    // first renders the frame, the others draw its picture again. Outside
    // the clip lie widgets that Qt does not repaint now.
    const QTransform to_device = painter.deviceTransform();
    for (const QRect& device_rect : painter.paintEngine()->systemClip()) {
        Canvas gc(*pixels, to_device, device_rect, QPoint(), writes);
        paint(gc, area);
        gc.settle();
    }
}

void GuiComponent::paint_through_scratch(QPainter& painter, const QRect& area) {
    const QTransform to_device = painter.deviceTransform();
    if (!DeviceMapping::accepts(to_device)) {
        // A painter that turns or shears, say: the picture at one pixel per
        // point, which the painter maps as it maps everything.
        QImage scratch(area.size(), QImage::Format_RGB32);
        Canvas gc(scratch, area, -area.topLeft());
        paint(gc, area);
        painter.drawImage(area.topLeft(), scratch);
        return;
    }
    // The picture in the device's own pixels, the ones a direct canvas would
    // write, then drawn onto exactly those pixels, one for one.
    const QRect device_area = DeviceMapping(to_device).map(QRectF(area));
    if (device_area.isEmpty()) {
        return;
    }
    QImage scratch(device_area.size(), QImage::Format_RGB32);
    Canvas gc(scratch, to_device, device_area, -device_area.topLeft());
    paint(gc, area);
    painter.drawImage(to_device.inverted().mapRect(QRectF(device_area)), scratch);
}
