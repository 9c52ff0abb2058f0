#pragma once

#include "platform/canvas.h"
#include "platform/gui_component.h"
#include "simulation/field.h"

#include <QStringList>

#include <array>
#include <cstddef>

class QComboBox;
class QLabel;
class QSlider;

// The simulation component: it covers the display window, holds the forest
// (two generations of it) and the neighbourhood rule, draws the field and
// owns the control panel beside it. Its two fields make it 3.4 MB, so it
// always lives on the heap, owned by the window it is made in.
class Options : public GuiComponent {
    Q_OBJECT

public:
    // Cell [i][j] is drawn at pixel (field_origin + i, field_origin + j).
    static constexpr int field_origin = 15;
    // The pixels the field covers, in the component's coordinates.
    static constexpr QRect field_rect{field_origin, field_origin, field_size, field_size};

    // Ids of the neighbourhood box's items, which equal their positions.
    static constexpr int four_neighbourhood_id = 0;
    static constexpr int eight_neighbourhood_id = 1;

    static constexpr Colorf background_colour{0.6F, 0.6F, 0.9F, 1.0F};
    static constexpr Colorf empty_colour{0.0F, 0.0F, 0.0F, 1.0F};
    static constexpr Colorf tree_colour{0.0F, 1.0F, 0.0F, 1.0F};
    static constexpr Colorf burning_colour{1.0F, 0.0F, 0.0F, 1.0F};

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

    // Fills grid with the initial forest: about a third each of empty,
    // tree and burning cells, from the first 422,500 random draws.
    void fill_random();

    // Advances the forest by one generation.
    void step();

    // Render callback: advances the forest, then paints the background over
    // the clip rectangle and every cell of the field on top of it.
    void on_render(Canvas& gc, const QRect& clip_rect) override;
    // The current generation again, without advancing it: for Qt's own
    // repaints, such as an exposure or a label's new text.
    void redraw(Canvas& gc, const QRect& area) const override;

    // Paints every cell of the current generation, one fill each, in the
    // colour of its state; a cell in another state shows the background.
    void draw_cells(Canvas& gc) const;

    // Mouse press handler, in window pixels: sets the cell under the
    // pointer on fire. A press on the field's left column or top row (pixel
    // 15) sets nothing on fire; every other cell, up to the last column and
    // row, can be reached.
    void on_mouse_down(const QPoint& mouse_pos);

    // A horizontal slider at (x, y) from `minimum` to `maximum`, starting at
    // a tenth of the maximum. The maximum comes first.
    QSlider* create_slider(int x, int y, int maximum, int minimum);

    // A slider's position as a probability, (position - 1) / (maximum - 1),
    // read afresh at every call.
    static float slider_probability(const QSlider* slider);

    // The label to the right of a slider.
    QLabel* create_label(QSlider* slider);
    void update_fire_label();
    void update_growth_label();
    void update_labels();

    // Item-selected callback of the neighbourhood box: 0 chooses the four
    // nearest neighbours, anything else all eight.
    void on_neighbourhood_selected(int value);

private:
    // The background wherever no cell of the field covers `area`.
    void fill_background(Canvas& gc, const QRect& area) const;

    // The two generations live side by side in the component. A step hands
    // the roles of grid and previous over between them instead of swapping
    // their 422,500 cells: the result is the same, the cost nothing.
    std::array<Field, 2> fields{};
    std::size_t current = 0;

    bool four_neighbourhood = true;
    QSlider* fire_slider = nullptr;
    QSlider* growth_slider = nullptr;
    QComboBox* neighbourhood_box = nullptr;
    QStringList neighbourhood_menu;
    QLabel* fire_label = nullptr;
    QLabel* growth_label = nullptr;
};
