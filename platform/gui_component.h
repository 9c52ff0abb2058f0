#pragma once

#include "platform/canvas.h"

#include <QImage>
#include <QRect>
#include <QWidget>

class QPainter;

// A widget drawn frame by frame through a render callback, the way the main
// loop shows the simulation: the loop requests a repaint of an area, then
// processes it, and the component renders one frame into it, with a canvas
// that writes straight into the pixels Qt is painting where it can.
// Subclasses draw through on_render() and redraw() and cover every pixel of
// the area they are given.
class GuiComponent : public QWidget {
    Q_OBJECT

public:
    explicit GuiComponent(QWidget* parent);

    // Marks an area of the component for the next process_repaint(). Areas
    // are merged into one, so one frame renders, and steps, once.
    void request_repaint(const QRect& area);
    // Renders the requested area through the render callback, once, and
    // shows it; returns the area (empty when nothing was requested). Where
    // nothing can be shown (the window hidden or unexposed) the frame is
    // rendered all the same, into nothing, so the pace stays one generation
    // per frame. Qt's own repaints (exposure, a label's new text) draw the
    // last frame's picture again and render no new frame.
    QRect process_repaint();

    // The render callback: a new frame, drawn over `clip_rect`.
    virtual void on_render(Canvas& gc, const QRect& clip_rect) = 0;
    // The last frame's picture again, over `area`, without a new frame.
    virtual void redraw(Canvas& gc, const QRect& area) const = 0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Draws `area`: through the render callback when a frame is due,
    // otherwise the last frame's picture again.
    void paint(Canvas& gc, const QRect& area);
    // The pixels `painter` paints, when the canvas may write them directly;
    // otherwise nullptr. `redirected_to` is where Qt redirects this painting.
    static QImage* direct_target(QPainter& painter, const QPaintDevice* redirected_to);
    // Paints `area` through an image of its own, which `painter` then draws.
    void paint_through_scratch(QPainter& painter, const QRect& area);

    QRect pending_repaint;
    bool render_due = false;
};
