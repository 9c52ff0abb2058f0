#pragma once

#include <QHash>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

// Keeps style sheets from sizing widgets. When Qt's style sheet polishes a
// widget, it turns width, height and their min- and max- forms into the
// widget's minimum and maximum size, and Qt resizes the widget to fit them
// at once: two lines made the component 20000 pixels square. While this
// lives, every widget that Qt polishes before showing it gets back, right
// after the polish, the minimum and maximum size and the geometry it had
// before. So the component, the panel and the open list keep the places the
// program and Qt give them, and a theme sets only their look.
//
// Qt tells a widget's parent when the widget is polished; a window has none
// and is not held (the program's window takes no style at all). A widget
// polished again later, by a new style sheet or style set while it exists,
// is not held either: the program sets its one style sheet before it makes
// the component.
class GeometryHold : public QObject {
    Q_OBJECT

public:
    GeometryHold();
    ~GeometryHold() override;

    GeometryHold(const GeometryHold&) = delete;
    GeometryHold& operator=(const GeometryHold&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Sizes {
        QRect geometry;
        QSize minimum;
        QSize maximum;
    };

    // The widgets being polished, as they were before.
    QHash<const QObject*, Sizes> polishing;
};
