/*
 * Narrows a horizontal QSlider's input. Arrow keys step a whole page, and a left press beside the
 * thumb steps a page toward the press. A press on the thumb starts Qt's own drag. Wheel events,
 * other buttons and other keys are ignored, so they travel on to the parent widgets.
 */
#include "simulation/probability_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

ProbabilitySlider::ProbabilitySlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void ProbabilitySlider::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            triggerAction(SliderPageStepSub);
            event->accept();
            return;
        case Qt::Key_Right:
        case Qt::Key_Down:
            triggerAction(SliderPageStepAdd);
            event->accept();
            return;
        default:
            // Left to the parents, as a key the slider does not know would be.
            event->ignore();
    }
}

void ProbabilitySlider::mousePressEvent(QMouseEvent* event) {
    // With equal bounds there is nothing to step between, so the press is passed on like that of
    // any other button.
    if (event->button() != Qt::LeftButton || maximum() == minimum()) {
        event->ignore();
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect thumb =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // Only x matters, since the slider is always horizontal.
    const int x = event->position().toPoint().x();
    if (x < thumb.left()) {
        triggerAction(SliderPageStepSub);
    } else if (x > thumb.right()) {
        triggerAction(SliderPageStepAdd);
    } else {
        QSlider::mousePressEvent(event);  // on the thumb: dragging starts
        return;
    }
    event->accept();
}

void ProbabilitySlider::wheelEvent(QWheelEvent* event) {
    event->ignore();
}
