#pragma once

#include "simulation/field.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <cstddef>

class QComboBox;

// The simulation component: it covers the display window, holds the forest
// (two generations of it) and the neighbourhood rule, and owns the control
// panel beside the field. Its two fields make it 3.4 MB, so it always lives
// on the heap, owned by the window it is made in.
class Options : public QWidget {
    Q_OBJECT

public:
    // Ids of the neighbourhood box's items, which equal their positions.
    static constexpr int four_neighbourhood_id = 0;
    static constexpr int eight_neighbourhood_id = 1;

    // `gui` is the window that owns the component; `rect` its place in it.
    Options(QWidget* gui, const QRect& rect);
    ~Options() override = default;

    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    // The current generation: drawn, and set on fire by the mouse.
    Field& grid() { return fields[current]; }
    const Field& grid() const { return fields[current]; }
    // The generation before it, which the next step reads.
    const Field& previous() const { return fields[1 - current]; }

    bool uses_four_neighbourhood() const { return four_neighbourhood; }

    // Item-selected callback of the neighbourhood box: 0 chooses the four
    // nearest neighbours, anything else all eight.
    void on_neighbourhood_selected(int value);

    // Mouse press handler, in window pixels.
    void on_mouse_down(const QPoint& mouse_pos);

private:
    // The two generations live side by side in the component; the roles of
    // grid and previous pass between them (see step()).
    std::array<Field, 2> fields{};
    std::size_t current = 0;

    bool four_neighbourhood = true;
    QComboBox* neighbourhood_box = nullptr;
    QStringList neighbourhood_menu;
};
