#pragma once

#include <QSlider>

// A horizontal slider that a user moves in exactly three ways, whatever the
// style: dragging the thumb; Left and Up a page down, Right and Down a page
// up; a left press on the track beside the thumb a page toward the press.
// Qt's own slider also follows the wheel, jumps to a middle press and knows
// Home, End and the Page keys (Page Up raising the value, the opposite of
// Up); here these do nothing, so a scroll over the panel or a stray key
// cannot change the simulation unseen. Every press and wheel step still
// reaches the mouse ignition, which watches the application's input.
// Like Qt's, it reports a change only when the value really changes.
class ProbabilitySlider : public QSlider {
    Q_OBJECT

public:
    explicit ProbabilitySlider(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};
