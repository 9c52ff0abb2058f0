#include "simulation/options.h"

#include <QComboBox>

namespace {

// The control panel stands to the right of the field, one row per control.
constexpr int panel_left = 675;
constexpr int neighbourhood_box_top = 92;
constexpr QSize neighbourhood_box_size{200, 21};

}  // namespace

Options::Options(QWidget* gui, const QRect& rect) : QWidget(gui) {
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(QStringLiteral("Options"));
    setGeometry(rect);

    neighbourhood_box = new QComboBox(this);
    neighbourhood_box->setObjectName(QStringLiteral("neighbourhood_box"));
    neighbourhood_menu << QStringLiteral("4-er Nachbarschaft")
                       << QStringLiteral("8-er Nachbarschaft");
    neighbourhood_box->addItems(neighbourhood_menu);
    neighbourhood_box->setCurrentIndex(four_neighbourhood_id);
    neighbourhood_box->setGeometry(QRect(QPoint(panel_left, neighbourhood_box_top),
                                         neighbourhood_box_size));
    // activated() comes from the user only: a pick from the list, also of the
    // item already chosen, or an arrow key that moves the choice.
    connect(neighbourhood_box, &QComboBox::activated, this,
            &Options::on_neighbourhood_selected);
}

void Options::on_neighbourhood_selected(int value) {
    four_neighbourhood = value == four_neighbourhood_id;
}

void Options::on_mouse_down(const QPoint& mouse_pos) {
    Q_UNUSED(mouse_pos);
}
