/*
 * Drives Application's key_released and mouse_pressed signals with synthetic input in a shown
 * window of nested widgets, and counts the emissions with signal spies. Each test checks that one
 * user action is reported once. Key releases count, but not presses or auto-repeats. Button
 * presses and wheel steps are reported at their screen position. Nothing is reported for the
 * second press of a double click or for events that widgets send on themselves.
 */
#include "app/application.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>

#include <memory>

namespace {

// A window with nested children, the shape in which Qt passes an event on
// from a child to each of its parents.
class InputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        auto* inner = new QWidget(window.get());
        layout->addWidget(inner);
        auto* inner_layout = new QVBoxLayout(inner);
        field = new QWidget(inner);
        field->setMinimumSize(200, 200);
        inner_layout->addWidget(field);
        editor = new QLineEdit(inner);
        inner_layout->addWidget(editor);
        window->resize(400, 400);
        window->show();
        // A fatal failure here stops SetUp, and gtest then skips the test body, so no test runs
        // against a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        // The first test starts with the focus on the line edit and later clears it, so it covers
        // both a focused child and no focus widget.
        editor->setFocus();
    }

    // QTest calls given the window handle take window coordinates, so the field's centre is mapped
    // from the field into the window.
    QPoint field_centre() const { return field->mapTo(window.get(), field->rect().center()); }

    Application* application = Application::instance();
    std::unique_ptr<QWidget> window;
    QWidget* field = nullptr;
    QLineEdit* editor = nullptr;
};

TEST_F(InputFixture, EachKeyReleaseIsReportedOnceWhicheverWidgetHasTheFocus) {
    QSignalSpy released(application, &Application::key_released);
    QTest::keyPress(window->windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(released.count(), 0) << "a press is not a release";
    QTest::keyRelease(window->windowHandle(), Qt::Key_Escape);
    ASSERT_EQ(released.count(), 1);
    EXPECT_EQ(released.at(0).at(0).toInt(), Qt::Key_Escape);

    editor->clearFocus();
    // keyClick sends a press and a release, so the count rises by one, to 2.
    QTest::keyClick(window->windowHandle(), Qt::Key_A);
    ASSERT_EQ(released.count(), 2);
    EXPECT_EQ(released.at(1).at(0).toInt(), Qt::Key_A);
}

TEST_F(InputFixture, AutoRepeatReleasesAreNotReported) {
    QSignalSpy released(application, &Application::key_released);
    QTest::simulateEvent(editor, false, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    EXPECT_EQ(released.count(), 0);
    QTest::simulateEvent(editor, false, Qt::Key_Escape, Qt::NoModifier, QString(), false);
    EXPECT_EQ(released.count(), 1);
}

TEST_F(InputFixture, EachButtonPressIsReportedOnceAtItsScreenPosition) {
    QSignalSpy pressed(application, &Application::mouse_pressed);
    const QPoint at = field_centre();
    for (const Qt::MouseButton button :
         {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton}) {
        QTest::mousePress(window->windowHandle(), button, {}, at);
        QTest::mouseRelease(window->windowHandle(), button, {}, at, 300);
    }
    // The count is one per button: the five releases, and each press passing from the field to its
    // parents, add nothing.
    ASSERT_EQ(pressed.count(), 5) << "releases and propagation must not count";
    EXPECT_EQ(pressed.at(0).at(0).toPoint(), window->mapToGlobal(at));
}

TEST_F(InputFixture, TheSecondPressOfADoubleClickIsNotReported) {
    QSignalSpy pressed(application, &Application::mouse_pressed);
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, field_centre());
    EXPECT_EQ(pressed.count(), 1);
}

TEST_F(InputFixture, AWheelStepCountsAsAPress) {
    QSignalSpy pressed(application, &Application::mouse_pressed);
    const QPoint at = field_centre();
    // The event's position is relative to the field, which receives it, while its global position
    // is the window point on screen; 120 is the angle delta of one wheel step.
    const QPoint local = field->mapFrom(window.get(), at);
    // Delivered the way Qt delivers a wheel step from the window system.
    QWheelEvent step(local, window->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    // This marks the event as coming from the window system. Without it, the event would look like
    // one passed on by a widget, which the last test shows is not reported.
    QSpontaneKeyEvent::setSpontaneous(&step);
    application->notify(field, &step);
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).toPoint(), window->mapToGlobal(at));
}

TEST_F(InputFixture, EventsPassedOnByWidgetsThemselvesAreNotReported) {
    QSignalSpy pressed(application, &Application::mouse_pressed);
    QSignalSpy released(application, &Application::key_released);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers a non-spontaneous event, the way widgets pass events on.
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &release);
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(released.count(), 0);
}

}  // namespace
