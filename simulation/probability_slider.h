#pragma once

#include <QSlider>

// A horizontal slider that moves by whole page steps, whatever the style:
// Left and Up move it down by a page, Right and Down up by a page, and a left
// press on the track beside the thumb moves it a page toward the press.
// (Qt's own slider takes a single step on the arrow keys, lets Up raise the
// value, and leaves track presses to the style, where some jump instead.)
// Like Qt's, it reports a change only when the value really changes.
class ProbabilitySlider : public QSlider {
    Q_OBJECT

public:
    explicit ProbabilitySlider(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
