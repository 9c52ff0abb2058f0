#include "simulation/neighbourhood_box.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWheelEvent>

NeighbourhoodBox::NeighbourhoodBox(QWidget* parent) : QComboBox(parent) {}

void NeighbourhoodBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:  // with Alt, it opens the list instead
        case Qt::Key_F4:
        case Qt::Key_Space:
            QComboBox::keyPressEvent(event);
            return;
        default:
            // Left to the parents, as Qt's box leaves Return and Escape.
            event->ignore();
    }
}

void NeighbourhoodBox::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

// An input method hands typed text over here rather than as key presses;
// Qt's box would search its items for it.
void NeighbourhoodBox::inputMethodEvent(QInputMethodEvent* event) {
    event->ignore();
}
