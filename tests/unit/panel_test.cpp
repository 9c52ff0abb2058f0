/*
 * Tests the fire and growth sliders and their labels: the float each position 1 to 200 yields, the
 * label text at three significant digits, the layout, and which keys, presses and wheel steps move
 * a slider. Helpers compute a label's expected number and where the current style draws the thumb.
 * SliderSteps runs every input under the Aero and Basic themes and with no style sheet. It sets
 * the sheet before building the component and clears it afterwards.
 */
#include "app/application.h"
#include "app/theme.h"
#include "options_fixture.h"
#include "wheel_step.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTest>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each label's text is one of these prefixes followed by the number.
constexpr const char* fire_prefix = "Wahrscheinlichkeit fuer Glutheide: ";
constexpr const char* growth_prefix = "Wahrscheinlichkeit fuer Baumwachstum: ";

// rfind at position 0 succeeds only when the text starts with the prefix. The number after the
// prefix is returned.
std::string number_text(const QLabel* label, const char* prefix) {
    const std::string text = label->text().toStdString();
    EXPECT_EQ(text.rfind(prefix, 0), 0U) << text;
    return text.substr(std::string(prefix).size());
}

// The label text's number has as many characters as this, by position.
std::size_t expected_number_length(int position) {
    // Worked values: position 1 gives "0" and 200 gives "1". Position 2 gives 1/199 as "0.00503"
    // and 20 gives "0.0955". Even positions from 182 to 198 round to two digits, for example
    // 181/199 becomes "0.91". Every other position has five characters, like "0.497".
    if (position == 1 || position == 200)
        return 1;
    if (position == 2)
        return 7;
    if (position <= 20)
        return 6;
    if (position >= 182 && position <= 198 && position % 2 == 0)
        return 4;
    return 5;
}

// True when no float lies nearer to numerator / 199 than `value`. In long
// double, value * 199 is exact, so the comparison is too.
bool is_nearest_float(float value, int numerator) {
    // Measures how far candidate times 199 lies from the numerator. Value must be no farther than
    // the next float toward 2 or the next toward -1, its neighbours above and below.
    const auto distance = [numerator](float candidate) {
        return std::fabs(static_cast<long double>(candidate) * 199.0L - numerator);
    };
    return distance(value) <= distance(std::nextafter(value, 2.0F)) &&
           distance(value) <= distance(std::nextafter(value, -1.0F));
}

// The number a label shows for a slider position.
std::string expected_number(int position) {
    // The quotient is computed in double, rounded to float and widened again, so the text shows
    // the float's value. Precision 3 in default notation drops trailing zeros, so 100/199 becomes
    // "0.503".
    std::ostringstream text;
    text.precision(3);
    text << static_cast<double>(static_cast<float>((position - 1) / 199.0));
    return text.str();
}

// Where the slider's style draws its thumb now.
QRect thumb_rect(const QSlider* slider) {
    // Fills a style option from the slider's current state and asks its own style for the handle
    // rectangle. This follows whatever theme is active.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.subControls = QStyle::SC_All;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                           slider);
}

using PanelTest = OptionsFixture;

// Position p must give the float nearest to (p - 1)/199, and the ends must be exactly 0 and 1.
TEST_F(PanelTest, EveryPositionGivesTheNearestFloatAndItsText) {
    for (int position = 1; position <= 200; ++position) {
        SCOPED_TRACE(position);
        fire_slider->setValue(position);
        const float probability = Options::slider_probability(fire_slider);
        EXPECT_TRUE(is_nearest_float(probability, position - 1)) << probability;
        EXPECT_EQ(number_text(fire_label, fire_prefix).size(), expected_number_length(position));
    }
    fire_slider->setValue(1);
    EXPECT_EQ(Options::slider_probability(fire_slider), 0.0F);
    fire_slider->setValue(200);
    EXPECT_EQ(Options::slider_probability(fire_slider), 1.0F);
}

TEST_F(PanelTest, ListedPositionsShowTheirNumbers) {
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "0"},       {2, "0.00503"}, {20, "0.0955"}, {100, "0.497"},
        {101, "0.503"}, {182, "0.91"},  {200, "1"},
    };
    for (const auto& [position, text] : cases) {
        growth_slider->setValue(position);
        EXPECT_EQ(number_text(growth_label, growth_prefix), text) << position;
    }
}

// Range 1 to 200 with a page step of 100 and a start of 20. Both labels therefore start at 19/199,
// shown as "0.0955".
TEST_F(PanelTest, SlidersAndLabelsRightAfterConstruction) {
    for (QSlider* slider : {fire_slider, growth_slider}) {
        EXPECT_EQ(slider->orientation(), Qt::Horizontal);
        EXPECT_EQ(slider->minimum(), 1);
        EXPECT_EQ(slider->maximum(), 200);
        EXPECT_EQ(slider->pageStep(), 100);
        EXPECT_EQ(slider->value(), 20) << "a tenth of the maximum, not of the range";
    }
    EXPECT_EQ(fire_slider->geometry(), QRect(675, 20, 400, 17));
    EXPECT_EQ(growth_slider->geometry(), QRect(675, 44, 400, 17));

    EXPECT_EQ(fire_label->text().toStdString(), std::string(fire_prefix) + "0.0955");
    EXPECT_EQ(growth_label->text().toStdString(), std::string(growth_prefix) + "0.0955");
}

// The sliders end at x = 1075, so the labels start 4 pixels to their right and 2 pixels higher.
// The positions 1, 2, 20 and 182 give numbers of 1, 7, 6 and 4 characters, and the label must be
// at least as wide as its size hint for each.
TEST_F(PanelTest, LabelsStandBesideTheirSlidersAndHoldTheirWholeText) {
    EXPECT_EQ(fire_label->pos(), QPoint(1079, 18));
    EXPECT_EQ(growth_label->pos(), QPoint(1079, 42));
    for (QLabel* label : {fire_label, growth_label}) {
        EXPECT_EQ(label->height(), 17);
        EXPECT_GE(label->width(), 200);
        for (const int position : {1, 2, 20, 182}) {
            growth_slider->setValue(position);
            fire_slider->setValue(position);
            EXPECT_GE(label->width(), label->sizeHint().width())
                << "the number would be cut off: " << label->text().toStdString();
        }
    }
}

// Moving one slider must leave the other label's text unchanged, and neither label may move.
TEST_F(PanelTest, EachSliderFeedsOnlyItsOwnLabelWhichKeepsItsPlace) {
    const QRect fire_place = fire_label->geometry();
    const QRect growth_place = growth_label->geometry();
    const QString growth_text = growth_label->text();

    fire_slider->setValue(101);
    EXPECT_EQ(number_text(fire_label, fire_prefix), "0.503");
    EXPECT_EQ(growth_label->text(), growth_text);

    const QString fire_text = fire_label->text();
    growth_slider->setValue(1);
    EXPECT_EQ(number_text(growth_label, growth_prefix), "0");
    EXPECT_EQ(fire_label->text(), fire_text);

    EXPECT_EQ(fire_label->geometry(), fire_place);
    EXPECT_EQ(growth_label->geometry(), growth_place);
}

// Every input a user can give a slider, under each look the program can
// have. Only the arrow keys, a left press on the track and dragging (below)
// move it; the rest would move Qt's own slider.
enum class Action {
    left,
    right,
    up,
    down,
    track_left,
    track_right,
    wheel_up,
    wheel_down,
    middle_press_far_right,
    right_press_far_left,
    home,
    end,
    page_up,
    page_down,
};

// Presses and wheel steps, which the mouse ignition sees wherever they land.
bool is_pointer_action(Action action) {
    switch (action) {
        case Action::track_left:
        case Action::track_right:
        case Action::wheel_up:
        case Action::wheel_down:
        case Action::middle_press_far_right:
        case Action::right_press_far_left:
            return true;
        default:
            return false;
    }
}

// The slider starts at start. After the action it must be at expected, and reported tells whether
// one valueChanged signal was sent.
struct SliderCase {
    const char* name;
    int start;
    Action action;
    int expected;
    bool reported;
};

struct SliderLook {
    const char* name;
    const char* theme;  // nullptr: Qt's own style, no style sheet
};

class SliderSteps : public OptionsFixture,
                    public ::testing::WithParamInterface<std::tuple<SliderLook, SliderCase>> {
protected:
    // The style sheet is applied before OptionsFixture builds the component, so the sliders are
    // created under the chosen look.
    void SetUp() override {
        const char* theme = std::get<0>(GetParam()).theme;
        qApp->setStyleSheet(theme == nullptr ? QString() : load_theme(theme, GLUTHEIDE_SOURCE_DIR));
        OptionsFixture::SetUp();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The style sheet belongs to the application, which outlives each test, so it is cleared here
    // for the tests that follow.
    void TearDown() override { qApp->setStyleSheet(QString()); }

    void act(QSlider* slider, Action action) {
        // Track presses land 3 pixels outside the thumb rectangle at the slider's vertical middle.
        // The ignored presses land 5 pixels from the far ends.
        constexpr int beside_thumb = 3;
        constexpr int from_the_end = 5;
        constexpr int wheel_step = 120;
        const int middle = slider->height() / 2;
        switch (action) {
            case Action::left:
                return QTest::keyClick(slider, Qt::Key_Left);
            case Action::right:
                return QTest::keyClick(slider, Qt::Key_Right);
            case Action::up:
                return QTest::keyClick(slider, Qt::Key_Up);
            case Action::down:
                return QTest::keyClick(slider, Qt::Key_Down);
            case Action::track_left:
                return QTest::mouseClick(slider, Qt::LeftButton, {},
                                         QPoint(thumb_rect(slider).left() - beside_thumb, middle));
            case Action::track_right:
                return QTest::mouseClick(slider, Qt::LeftButton, {},
                                         QPoint(thumb_rect(slider).right() + beside_thumb, middle));
            case Action::wheel_up:
                return turn_wheel(slider, wheel_step);
            case Action::wheel_down:
                return turn_wheel(slider, -wheel_step);
            case Action::middle_press_far_right:
                return QTest::mouseClick(slider, Qt::MiddleButton, {},
                                         QPoint(slider->width() - from_the_end, middle));
            case Action::right_press_far_left:
                return QTest::mouseClick(slider, Qt::RightButton, {}, QPoint(from_the_end, middle));
            case Action::home:
                return QTest::keyClick(slider, Qt::Key_Home);
            case Action::end:
                return QTest::keyClick(slider, Qt::Key_End);
            case Action::page_up:
                return QTest::keyClick(slider, Qt::Key_PageUp);
            case Action::page_down:
                return QTest::keyClick(slider, Qt::Key_PageDown);
        }
    }
};

// Runs each case on both sliders in turn. Moves change by one page of 100, clamped to 1 to 200:
// from 20, Right gives 120 and Left gives 1, and from 120, Right gives 200. Up lowers and Down
// raises.
TEST_P(SliderSteps, MoveByAPageWithinTheRangeOrNotAtAll) {
    const SliderCase& c = std::get<1>(GetParam());
    struct Control {
        QSlider* slider;
        QLabel* label;
        const char* prefix;
    };
    for (const auto& [slider, label, prefix] :
         {Control{fire_slider, fire_label, fire_prefix},
          Control{growth_slider, growth_label, growth_prefix}}) {
        SCOPED_TRACE(slider->objectName().toStdString());
        // The start value is set before the spies exist, so only the action's own change is
        // counted.
        slider->setValue(c.start);
        slider->setFocus();
        QSignalSpy changed(slider, &QSlider::valueChanged);
        QSignalSpy ignition(Application::instance(), &Application::mouse_pressed);
        act(slider, c.action);
        EXPECT_EQ(slider->value(), c.expected);
        EXPECT_EQ(changed.count(), c.reported ? 1 : 0);
        EXPECT_EQ(number_text(label, prefix), expected_number(c.expected))
            << "the label shows the position";
        EXPECT_EQ(ignition.count(), is_pointer_action(c.action) ? 1 : 0)
            << "the mouse ignition sees every press and wheel step, also one the slider ignores";
    }
}

// Combine yields three looks times eighteen cases, 54 tests named look_case, such as
// Aero_LeftFromStart.
INSTANTIATE_TEST_SUITE_P(
    Steps, SliderSteps,
    ::testing::Combine(
        ::testing::Values(SliderLook{"Aero", "Resources/GUIThemeAero"},
                          SliderLook{"Basic", "Resources/GUIThemeBasic"},
                          SliderLook{"Unstyled", nullptr}),
        ::testing::Values(
            SliderCase{"LeftFromStart", 20, Action::left, 1, true},
            SliderCase{"RightFromStart", 20, Action::right, 120, true},
            SliderCase{"UpLowers", 20, Action::up, 1, true},
            SliderCase{"DownRaises", 20, Action::down, 120, true},
            SliderCase{"LeftAtMinimum", 1, Action::left, 1, false},
            SliderCase{"RightAtMaximum", 200, Action::right, 200, false},
            SliderCase{"RightToTheEnd", 120, Action::right, 200, true},
            SliderCase{"TrackLeftOfThumb", 120, Action::track_left, 20, true},
            SliderCase{"TrackRightOfThumb", 20, Action::track_right, 120, true},
            SliderCase{"TrackLeftToTheEnd", 20, Action::track_left, 1, true},
            SliderCase{"WheelUpIgnored", 20, Action::wheel_up, 20, false},
            SliderCase{"WheelDownIgnored", 120, Action::wheel_down, 120, false},
            SliderCase{"MiddlePressIgnored", 20, Action::middle_press_far_right, 20, false},
            SliderCase{"RightPressIgnored", 120, Action::right_press_far_left, 120, false},
            SliderCase{"HomeIgnored", 120, Action::home, 120, false},
            SliderCase{"EndIgnored", 20, Action::end, 20, false},
            SliderCase{"PageUpIgnored", 20, Action::page_up, 20, false},
            SliderCase{"PageDownIgnored", 120, Action::page_down, 120, false})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// From 20, steps can only reach 1, 120 or 200. Dragging the thumb 57 pixels right must land
// strictly between 20 and 100, and the label must follow the value.
TEST_F(PanelTest, DraggingTheThumbReachesPositionsStepsCannot) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QRect thumb = thumb_rect(fire_slider);
    QSignalSpy changed(fire_slider, &QSlider::valueChanged);
    QTest::mousePress(fire_slider, Qt::LeftButton, {}, thumb.center());
    QTest::mouseMove(fire_slider, thumb.center() + QPoint(57, 0));
    QTest::mouseRelease(fire_slider, Qt::LeftButton, {}, thumb.center() + QPoint(57, 0));
    EXPECT_GT(fire_slider->value(), 20);
    EXPECT_LT(fire_slider->value(), 100);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(number_text(fire_label, fire_prefix), expected_number(fire_slider->value()))
        << "the label follows";
}

}  // namespace
