#include "options_fixture.h"
#include "simulation/options.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace {

class NeighbourhoodBox : public OptionsFixture {
protected:
    void SetUp() override {
        OptionsFixture::SetUp();
        box = child<QComboBox>("neighbourhood_box");
        ASSERT_NE(box, nullptr);
    }

    QComboBox* box = nullptr;
};

TEST_F(NeighbourhoodBox, RightAfterConstruction) {
    EXPECT_EQ(options->geometry(), QRect(QPoint(0, 0), window_size));
    EXPECT_EQ(options->windowTitle(), "Options");
    EXPECT_TRUE(options->uses_four_neighbourhood());
    EXPECT_EQ(box->geometry(), QRect(675, 92, 200, 21));
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), "4-er Nachbarschaft");
    EXPECT_EQ(box->itemText(1), "8-er Nachbarschaft");
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(box->currentText(), "4-er Nachbarschaft");
}

struct SelectionCase {
    const char* name;
    std::vector<int> values;
    bool four_neighbourhood;
};

class NeighbourhoodSelection : public NeighbourhoodBox,
                               public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(NeighbourhoodSelection, OnlyZeroChoosesTheFourNeighbourhood) {
    for (const int value : GetParam().values) {
        options->on_neighbourhood_selected(value);
    }
    EXPECT_EQ(options->uses_four_neighbourhood(), GetParam().four_neighbourhood);
}

INSTANTIATE_TEST_SUITE_P(Values, NeighbourhoodSelection,
                         ::testing::Values(SelectionCase{"Zero", {0}, true},
                                           SelectionCase{"One", {1}, false},
                                           SelectionCase{"MinusOne", {-1}, false},
                                           SelectionCase{"Two", {2}, false},
                                           SelectionCase{"OneTwice", {1, 1}, false},
                                           SelectionCase{"ZeroTwice", {0, 0}, true},
                                           SelectionCase{"OneThenZero", {1, 0}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NeighbourhoodBox, ArrowKeysChangeTheChoiceOnceAndThenCallNothing) {
    QSignalSpy selected(box, &QComboBox::activated);
    struct Step {
        Qt::Key key;
        int calls;
        bool four_neighbourhood;
    };
    const std::vector<Step> steps = {
        {Qt::Key_Down, 1, false},
        {Qt::Key_Down, 1, false},  // already at the last item
        {Qt::Key_Up, 2, true},
        {Qt::Key_Up, 2, true},  // already at the first item
    };
    for (const Step& step : steps) {
        QTest::keyClick(box, step.key);
        EXPECT_EQ(selected.count(), step.calls) << QTest::toString(step.key);
        EXPECT_EQ(options->uses_four_neighbourhood(), step.four_neighbourhood);
    }
    EXPECT_EQ(box->currentText(), "4-er Nachbarschaft");
}

TEST_F(NeighbourhoodBox, PickingFromTheListAlsoTheSameItemAgain) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QSignalSpy selected(box, &QComboBox::activated);

    const auto pick = [this](int row) {
        box->showPopup();
        QAbstractItemView* list = box->view();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        const QRect item = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));
    };

    pick(1);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 1);
    EXPECT_FALSE(options->uses_four_neighbourhood());

    pick(1);
    ASSERT_EQ(selected.count(), 2) << "the item already chosen is reported again";
    EXPECT_FALSE(options->uses_four_neighbourhood());

    pick(0);
    ASSERT_EQ(selected.count(), 3);
    EXPECT_TRUE(options->uses_four_neighbourhood());
}

TEST_F(NeighbourhoodBox, TheWindowDeletesTheComponentWithAllItsWidgets) {
    QPointer<Options> component(options);
    const QList<QPointer<QWidget>> widgets = {box, fire_slider, growth_slider, fire_label,
                                              growth_label};
    window.reset();
    EXPECT_TRUE(component.isNull());
    for (const QPointer<QWidget>& widget : widgets) {
        EXPECT_TRUE(widget.isNull()) << "a widget outlived its component";
    }
}

}  // namespace
