#include "simulation/options.h"

#include "platform/random_generator.h"
#include "simulation/generation.h"
#include "simulation/neighbourhood_box.h"
#include "simulation/probability_slider.h"

#include <QComboBox>
#include <QLabel>
#include <QRegion>

#include <locale>
#include <sstream>
#include <string>

namespace {

// The control panel stands to the right of the field, one row per control.
constexpr int panel_left = 675;
constexpr int panel_top = 20;
constexpr int panel_row_height = 24;

constexpr int probability_maximum = 200;
constexpr int probability_minimum = 1;
constexpr QSize slider_size{400, 17};
constexpr int slider_tick_count = 100;
constexpr int slider_page_step = 100;
constexpr int slider_start_divisor = 10;

constexpr int label_gap = 4;
constexpr int label_raise = 2;
constexpr QSize label_size{200, 17};
constexpr int label_precision = 3;
constexpr const char* fire_label_prefix = "Wahrscheinlichkeit fuer Glutheide: ";
constexpr const char* growth_label_prefix = "Wahrscheinlichkeit fuer Baumwachstum: ";
// The longest text a label can show: the longer prefix and a number of the
// most characters any slider position gives (seven, for 1/199).
constexpr const char* longest_label_text = "Wahrscheinlichkeit fuer Baumwachstum: 0.00000";

constexpr QSize neighbourhood_box_size{200, 21};

// The colour of each valid cell state, ready for the canvas.
constexpr std::array<Pixel, 3> cell_pixels = {
    Pixel::from(Options::empty_colour),
    Pixel::from(Options::tree_colour),
    Pixel::from(Options::burning_colour),
};
constexpr Pixel background_pixel = Pixel::from(Options::background_colour);

// Columns of cells drawn together, row by row: a row of a band is sixteen
// neighbouring pixels, a cache line's worth, and each of the band's columns
// is read a cache line, sixteen cells, at a time.
constexpr int band_width = 16;

// Where the band that starts at column `first` ends. Bands end on a cache
// line's edge, where rows of 16 pixels begin. Where a cell covers more
// than one pixel (HiDPI), a row of cells writes two rows of pixels or more
// at once, and the writes go fastest in long runs along those rows: there
// one band spans the field.
template <PointScale point_scale>
int band_end(int first) {
    if constexpr (point_scale == PointScale::unit) {
        return std::min(first + band_width - (Options::field_origin + first) % band_width,
                        field_size);
    }
    return field_size;
}

// One fill per cell, in the colour of its state; a cell in any other
// state shows the background (see on_render). The canvas is a copy that
// nothing else can see, so the compiler keeps its clip and buffer in
// registers for all the fills instead of reading them again for each.
template <PixelWrites kind, PointScale point_scale>
void fill_cells(const Field& field, const Canvas& gc) {
    Canvas canvas = gc;
    // The fills go row by row through bands of columns: each row of a band
    // writes neighbouring pixels, and the band's columns of cells stay in
    // the cache from one row to the next. The fills do not overlap, so
    // their order does not change the picture.
    for (int first = 0, end = 0; first < field_size; first = end) {
        end = band_end<point_scale>(first);
        for (int j = 0; j < field_size; ++j) {
            const int y = Options::field_origin + j;
            for (int i = first; i < end; ++i) {
                const auto state = static_cast<std::size_t>(field[i][j]);
                const int x = Options::field_origin + i;
                canvas.fill_as<kind, point_scale>(
                    x, y, x + 1, y + 1,
                    state < cell_pixels.size() ? cell_pixels[state] : background_pixel);
            }
        }
    }
}

template <PointScale point_scale>
void fill_cells_as(const Field& field, const Canvas& gc) {
    if (gc.pixel_writes() == PixelWrites::streamed) {
        fill_cells<PixelWrites::streamed, point_scale>(field, gc);
    } else {
        fill_cells<PixelWrites::cached, point_scale>(field, gc);
    }
}

// The probability in three significant digits, as a default-formatted
// stream writes it: "0", "0.00503", "0.0955", "0.91", "1".
std::string probability_text(float probability) {
    std::ostringstream ta;
    ta.imbue(std::locale::classic());
    ta.precision(label_precision);
    ta << static_cast<double>(probability);
    return ta.str();
}

}  // namespace

Options::Options(QWidget* gui, const QRect& rect) : GuiComponent(gui) {
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(QStringLiteral("Options"));
    setGeometry(rect);
    request_repaint(QWidget::rect());  // the first frame draws all of it

    fill_random();

    int y = panel_top;
    fire_slider = create_slider(panel_left, y, probability_maximum, probability_minimum);
    fire_slider->setObjectName(QStringLiteral("fire_slider"));
    y += panel_row_height;
    connect(fire_slider, &QSlider::valueChanged, this, &Options::update_fire_label);
    growth_slider = create_slider(panel_left, y, probability_maximum, probability_minimum);
    growth_slider->setObjectName(QStringLiteral("growth_slider"));
    y += panel_row_height;
    connect(growth_slider, &QSlider::valueChanged, this, &Options::update_growth_label);

    fire_label = create_label(fire_slider);
    fire_label->setObjectName(QStringLiteral("fire_label"));
    growth_label = create_label(growth_slider);
    growth_label->setObjectName(QStringLiteral("growth_label"));

    neighbourhood_box = new NeighbourhoodBox(this);
    neighbourhood_box->setObjectName(QStringLiteral("neighbourhood_box"));
    neighbourhood_menu << QStringLiteral("4-er Nachbarschaft")
                       << QStringLiteral("8-er Nachbarschaft");
    neighbourhood_box->addItems(neighbourhood_menu);
    neighbourhood_box->setCurrentIndex(four_neighbourhood_id);
    // The panel's layout keeps the row below the growth slider free, so the
    // box stands one row further down.
    y += panel_row_height;
    neighbourhood_box->setGeometry(QRect(QPoint(panel_left, y), neighbourhood_box_size));
    // activated() comes from the user only: a pick from the list, also of the
    // item already chosen, or an arrow key that moves the choice.
    connect(neighbourhood_box, &QComboBox::activated, this, &Options::on_neighbourhood_selected);

    update_labels();
}

void Options::fill_random() {
    RandomGenerator& generator = RandomGenerator::shared();
    Field& field = grid();
    for (FieldColumn& column : field) {
        for (CellState& state : column) {
            // Truncates 3.0 * result / 32768.0, in integers.
            state = 3 * generator.next() / RandomGenerator::result_range;
        }
    }
}

void Options::step() {
    current = 1 - current;
    const GenerationSettings settings{
        .four_neighbourhood = four_neighbourhood,
        .growth_probability = slider_probability(growth_slider),
        .lightning_probability = slider_probability(fire_slider),
    };
    advance_generation(previous(), grid(), settings, RandomGenerator::shared());
}

void Options::on_render(Canvas& gc, const QRect& clip_rect) {
    step();
    redraw(gc, clip_rect);
}

void Options::redraw(Canvas& gc, const QRect& area) const {
    fill_background(gc, area);
    draw_cells(gc);
}

void Options::fill_background(Canvas& gc, const QRect& area) const {
    // The picture is the background over the area with the cells on top. A
    // cell in a valid state covers its pixel completely, so the background
    // goes only around the field here, and under a cell that draws nothing
    // in draw_cells(): the same picture, without writing the field's 422,500
    // pixels twice in every frame.
    for (const QRect& around : QRegion(area).subtracted(field_rect)) {
        gc.fill(QRectF(around), background_colour);
    }
}

void Options::draw_cells(Canvas& gc) const {
    switch (gc.point_scale()) {
        case PointScale::unit:
            fill_cells_as<PointScale::unit>(grid(), gc);
            return;
        case PointScale::doubled:
            fill_cells_as<PointScale::doubled>(grid(), gc);
            return;
        case PointScale::scaled:
            fill_cells_as<PointScale::scaled>(grid(), gc);
            return;
    }
}

void Options::on_mouse_down(const QPoint& mouse_pos) {
    const int x = mouse_pos.x();
    const int y = mouse_pos.y();
    constexpr int beyond = field_origin + field_size;
    if (x <= field_origin || y <= field_origin || x >= beyond || y >= beyond) {
        return;
    }
    grid()[x - field_origin][y - field_origin] = cell::burning;
}

QSlider* Options::create_slider(int x, int y, int maximum, int minimum) {
    auto* slider = new ProbabilitySlider(this);
    slider->setGeometry(QRect(QPoint(x, y), slider_size));
    slider->setMinimum(minimum);
    slider->setMaximum(maximum);
    // Qt draws no tick marks unless asked; the interval keeps the count.
    slider->setTickInterval(std::max(1, (maximum - minimum) / slider_tick_count));
    slider->setPageStep(slider_page_step);
    slider->setValue(slider->maximum() / slider_start_divisor);
    return slider;
}

float Options::slider_probability(const QSlider* slider) {
    const auto steps_above_one = static_cast<float>(static_cast<double>(slider->value()) - 1.0);
    const double steps_in_range = static_cast<double>(slider->maximum()) - 1.0;
    return static_cast<float>(static_cast<double>(steps_above_one) / steps_in_range);
}

QLabel* Options::create_label(QSlider* slider) {
    auto* label = new QLabel(this);
    const QRect slider_geometry = slider->geometry();
    // QRect::right() is the last pixel column; the label keeps a gap of
    // label_gap pixels after the slider's end.
    const QPoint top_left(slider_geometry.x() + slider_geometry.width() + label_gap,
                          slider_geometry.y() - label_raise);
    // 200 pixels hold only the prefix in any legible font, and the number is
    // what the label is for: it grows to the longest text it can show, once,
    // so a new text never moves or resizes it.
    label->ensurePolished();  // the theme decides the font
    label->setText(QString::fromLatin1(longest_label_text));
    const int width = std::max(label_size.width(), label->sizeHint().width());
    label->clear();
    label->setGeometry(QRect(top_left, QSize(width, label_size.height())));
    return label;
}

void Options::update_fire_label() {
    const std::string text = fire_label_prefix + probability_text(slider_probability(fire_slider));
    fire_label->setText(QString::fromStdString(text));
}

void Options::update_growth_label() {
    const std::string text =
        growth_label_prefix + probability_text(slider_probability(growth_slider));
    growth_label->setText(QString::fromStdString(text));
}

void Options::update_labels() {
    update_fire_label();
    update_growth_label();
}

void Options::on_neighbourhood_selected(int value) {
    four_neighbourhood = value == four_neighbourhood_id;
}
