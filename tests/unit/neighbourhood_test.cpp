/*
 * Tests the neighbourhood combo box of the Options component: its state after construction, how
 * on_neighbourhood_selected maps values to the four or eight neighbourhood, and which keyboard,
 * wheel, mouse and input-method inputs change the choice or open Qt's list. NeighbourhoodBox
 * extends OptionsFixture by looking the box up by object name. The fixtures that send real events
 * also show the window, wait until it is exposed and focus the box first. A QSignalSpy on
 * QComboBox::activated counts reported choices, and one on Application::mouse_pressed counts the
 * presses the application sees. The last test checks that deleting the window takes the component
 * and its child widgets with it.
 */
#include "app/application.h"
#include "options_fixture.h"
#include "simulation/options.h"
#include "wheel_step.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace {

class NeighbourhoodBox : public OptionsFixture {
protected:
    // A fatal assertion in SetUp skips the test body, so no test runs with a null box.
    void SetUp() override {
        OptionsFixture::SetUp();
        box = child<QComboBox>("neighbourhood_box");
        ASSERT_NE(box, nullptr);
    }

    QComboBox* box = nullptr;
};

// The box sits at (675, 92) with size 200 by 21 and holds exactly two items. Item 0 is selected
// from the start, which agrees with uses_four_neighbourhood being true.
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

// The values are fed in order to on_neighbourhood_selected, and four_neighbourhood is the expected
// state after the last one.
struct SelectionCase {
    const char* name;
    std::vector<int> values;
    bool four_neighbourhood;
};

class NeighbourhoodSelection : public NeighbourhoodBox,
                               public ::testing::WithParamInterface<SelectionCase> {};

// Only the last value counts. OneThenZero, {1, 0}, ends with 0 and gives true. -1 and 2 lie
// outside the box's two indices and give false, like 1.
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

// A Down or Up that finds the box already at the end of its list emits no activated signal and
// leaves the state as it is.
TEST_F(NeighbourhoodBox, ArrowKeysChangeTheChoiceOnceAndThenCallNothing) {
    QSignalSpy selected(box, &QComboBox::activated);
    struct Step {
        Qt::Key key;
        int calls;
        bool four_neighbourhood;
    };
    // Each step's calls field is the running total of activated signals after that key, not the
    // count for that key alone.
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
    // Down, Down, Up, Up brings the box back to item 0.
    EXPECT_EQ(box->currentText(), "4-er Nachbarschaft");
}

// Every input a user can give the closed box. Only Up and Down change the
// choice there; the rest would change Qt's own box.
enum class BoxInput {
    up,
    down,
    wheel_up,
    wheel_down,
    home,
    end,
    page_up,
    page_down,
    typed_four,
    typed_eight,
    input_method_eight,
    middle_press,
    right_press,
};

// These are the inputs that go through the mouse, so the application's mouse_pressed signal sees
// them. Keys and input-method text do not.
bool is_pointer_input(BoxInput input) {
    return input == BoxInput::wheel_up || input == BoxInput::wheel_down ||
           input == BoxInput::middle_press || input == BoxInput::right_press;
}

// The box starts at index start. After the input it must be at expected, and reported tells
// whether one activated signal was sent.
struct BoxCase {
    const char* name;
    int start;
    BoxInput input;
    int expected;
    bool reported;
};

class ClosedBoxInputs : public NeighbourhoodBox, public ::testing::WithParamInterface<BoxCase> {
protected:
    // setCurrentIndex does not emit activated, so the component is told the same start value
    // directly, and the box and component agree before the input.
    void SetUp() override {
        NeighbourhoodBox::SetUp();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        box->setCurrentIndex(GetParam().start);
        options->on_neighbourhood_selected(GetParam().start);
        box->setFocus();
    }

    // A wheel delta of 120 is one standard notch. Each input is a single event or click sent to
    // the focused box.
    void give(BoxInput input) {
        constexpr int wheel_step = 120;
        switch (input) {
            case BoxInput::up:
                return QTest::keyClick(box, Qt::Key_Up);
            case BoxInput::down:
                return QTest::keyClick(box, Qt::Key_Down);
            case BoxInput::wheel_up:
                return turn_wheel(box, wheel_step);
            case BoxInput::wheel_down:
                return turn_wheel(box, -wheel_step);
            case BoxInput::home:
                return QTest::keyClick(box, Qt::Key_Home);
            case BoxInput::end:
                return QTest::keyClick(box, Qt::Key_End);
            case BoxInput::page_up:
                return QTest::keyClick(box, Qt::Key_PageUp);
            case BoxInput::page_down:
                return QTest::keyClick(box, Qt::Key_PageDown);
            case BoxInput::typed_four:
                return QTest::keyClick(box, '4');
            case BoxInput::typed_eight:
                return QTest::keyClick(box, '8');
            // The commit string goes straight to the box as an input-method event, with no key
            // events around it.
            case BoxInput::input_method_eight: {
                QInputMethodEvent typed;
                typed.setCommitString(QStringLiteral("8"));
                QCoreApplication::sendEvent(box, &typed);
                return;
            }
            case BoxInput::middle_press:
                return QTest::mouseClick(box, Qt::MiddleButton);
            case BoxInput::right_press:
                return QTest::mouseClick(box, Qt::RightButton);
        }
    }
};

// Besides the index and the component's state, the test checks the activated count and its
// argument, that the popup list never opens, and that only pointer inputs reach mouse_pressed.
TEST_P(ClosedBoxInputs, OnlyUpAndDownChangeTheChoice) {
    const BoxCase& c = GetParam();
    QSignalSpy selected(box, &QComboBox::activated);
    QSignalSpy ignition(Application::instance(), &Application::mouse_pressed);
    give(c.input);
    EXPECT_EQ(box->currentIndex(), c.expected);
    EXPECT_EQ(options->uses_four_neighbourhood(), c.expected == Options::four_neighbourhood_id);
    ASSERT_EQ(selected.count(), c.reported ? 1 : 0);
    if (c.reported) {
        EXPECT_EQ(selected.at(0).at(0).toInt(), c.expected);
    }
    EXPECT_FALSE(box->view()->isVisible()) << "the list opened";
    EXPECT_EQ(ignition.count(), is_pointer_input(c.input) ? 1 : 0)
        << "the mouse ignition sees every press and wheel step, also one the box ignores";
}

// Every ignored input starts where Qt's own box would move. Home and PageUp start at 1, End and
// PageDown at 0, and typing '4' starts at 1, the item whose text begins with 4. So an unchanged
// index shows that the input was ignored, not merely stopped at an end of the list.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ClosedBoxInputs,
    ::testing::Values(BoxCase{"DownChooses", 0, BoxInput::down, 1, true},
                      BoxCase{"UpChooses", 1, BoxInput::up, 0, true},
                      BoxCase{"DownAtTheLast", 1, BoxInput::down, 1, false},
                      BoxCase{"UpAtTheFirst", 0, BoxInput::up, 0, false},
                      BoxCase{"WheelDownIgnored", 0, BoxInput::wheel_down, 0, false},
                      BoxCase{"WheelUpIgnored", 1, BoxInput::wheel_up, 1, false},
                      BoxCase{"HomeIgnored", 1, BoxInput::home, 1, false},
                      BoxCase{"EndIgnored", 0, BoxInput::end, 0, false},
                      BoxCase{"PageUpIgnored", 1, BoxInput::page_up, 1, false},
                      BoxCase{"PageDownIgnored", 0, BoxInput::page_down, 0, false},
                      BoxCase{"TypedFourIgnored", 1, BoxInput::typed_four, 1, false},
                      BoxCase{"TypedEightIgnored", 0, BoxInput::typed_eight, 0, false},
                      BoxCase{"InputMethodTextIgnored", 0, BoxInput::input_method_eight, 0, false},
                      BoxCase{"MiddlePressIgnored", 0, BoxInput::middle_press, 0, false},
                      BoxCase{"RightPressIgnored", 1, BoxInput::right_press, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The ways Qt opens the list, and what is done in it then: a key pick, a
// search by typing, or closing it without a pick.
enum class Opener { left_press, f4, alt_down, space };
// These are the actions done in the open list, as listed in the comment above.
enum class InList { down_and_return, return_on_current, type_eight_and_return, escape };

// expected is the box's index after the list closes, and reported tells whether one activated
// signal was sent.
struct ListCase {
    const char* name;
    Opener opener;
    InList then;
    int expected;
    bool reported;
};

class OpenList : public NeighbourhoodBox, public ::testing::WithParamInterface<ListCase> {
protected:
    // No start index is set, so every case opens the list with item 0 chosen.
    void SetUp() override {
        NeighbourhoodBox::SetUp();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        box->setFocus();
    }

    // For the left button only the press is sent, without a release.
    void open(Opener opener) {
        switch (opener) {
            case Opener::left_press:
                return QTest::mousePress(box, Qt::LeftButton);
            case Opener::f4:
                return QTest::keyClick(box, Qt::Key_F4);
            case Opener::alt_down:
                return QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
            case Opener::space:
                return QTest::keyClick(box, Qt::Key_Space);
        }
    }

    // The keys go to the box's view, the popup list, not to the box itself.
    void work_the_list(InList then) {
        QAbstractItemView* list = box->view();
        switch (then) {
            case InList::down_and_return:
                QTest::keyClick(list, Qt::Key_Down);
                return QTest::keyClick(list, Qt::Key_Return);
            case InList::return_on_current:
                return QTest::keyClick(list, Qt::Key_Return);
            // Typing '8' makes the view search by text and land on "8-er Nachbarschaft", which
            // Return then picks.
            case InList::type_eight_and_return:
                QTest::keyClick(list, '8');
                return QTest::keyClick(list, Qt::Key_Return);
            case InList::escape:
                return QTest::keyClick(list, Qt::Key_Escape);
        }
    }
};

// Opening the list must neither choose anything nor move off item 0. Only the action inside the
// list decides the outcome.
TEST_P(OpenList, OpensAsInQtAndPicksByKeyboard) {
    const ListCase& c = GetParam();
    QSignalSpy selected(box, &QComboBox::activated);
    open(c.opener);
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window())) << "the list did not open";
    EXPECT_EQ(selected.count(), 0) << "opening the list chose something";
    EXPECT_EQ(box->currentIndex(), Options::four_neighbourhood_id);

    work_the_list(c.then);
    // qWaitFor polls until the popup hides or its default timeout runs out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); })) << "the list stayed open";
    EXPECT_EQ(box->currentIndex(), c.expected);
    EXPECT_EQ(options->uses_four_neighbourhood(), c.expected == Options::four_neighbourhood_id);
    ASSERT_EQ(selected.count(), c.reported ? 1 : 0);
    if (c.reported) {
        EXPECT_EQ(selected.at(0).at(0).toInt(), c.expected);
    }
}

// SpaceThenTheSameItem confirms item 0, which is already chosen, so the index stays the same but
// activated is still reported. Escape closes the list without a report.
INSTANTIATE_TEST_SUITE_P(
    Ways, OpenList,
    ::testing::Values(
        ListCase{"LeftPressThenDown", Opener::left_press, InList::down_and_return, 1, true},
        ListCase{"F4ThenDown", Opener::f4, InList::down_and_return, 1, true},
        ListCase{"AltDownThenTypeEight", Opener::alt_down, InList::type_eight_and_return, 1, true},
        ListCase{"SpaceThenTheSameItem", Opener::space, InList::return_on_current, 0, true},
        ListCase{"F4ThenEscape", Opener::f4, InList::escape, 0, false},
        ListCase{"LeftPressThenEscape", Opener::left_press, InList::escape, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Clicking the item that is already chosen emits activated again, so the spy's count grows 1, 2, 3
// over the three picks.
TEST_F(NeighbourhoodBox, PickingFromTheListAlsoTheSameItemAgain) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QSignalSpy selected(box, &QComboBox::activated);

    // Opens the popup with showPopup and clicks the centre of the row's visual rectangle in
    // viewport coordinates. It then waits for the popup to close.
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

// Resetting the unique_ptr destroys the parent window. Qt deletes its children with it, and the
// QPointer guards turn null once their objects are gone.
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
