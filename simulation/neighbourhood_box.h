#pragma once

#include <QComboBox>

// The neighbourhood box. Its choice changes only by a pick from the open
// list and by Up or Down on the closed box. Qt's own box also follows the
// wheel, Home, End, the Page keys and typed letters, so a scroll over the
// panel or a stray key could switch the rule unseen; here these do nothing.
// The list opens as in Qt (a left press, F4, Alt+Down, Space) and is
// worked with the mouse or the keyboard as there. Every press and wheel step
// still reaches the mouse ignition, which watches the application's input.
class NeighbourhoodBox : public QComboBox {
    Q_OBJECT

public:
    explicit NeighbourhoodBox(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
};
