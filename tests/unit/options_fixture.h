/*
 * Shared gtest fixture for the Options tests. SetUp resets the shared random generator, creates a
 * 1280 by 800 window and an Options child covering it, then looks up the two sliders and two
 * labels by object name.
 */
#pragma once

#include "platform/random_generator.h"
#include "simulation/options.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSlider>
#include <QWidget>

#include <memory>

// The component as the program makes it (on the heap, owned by its window),
// with the random generator at its start state.
class OptionsFixture : public ::testing::Test {
protected:
    static constexpr QSize window_size{1280, 800};

    void SetUp() override {
        // Reset before Options is built, so each test's component starts from the same generator
        // state.
        RandomGenerator::shared() = RandomGenerator{};
        window = std::make_unique<QWidget>();
        window->resize(window_size);
        options = new Options(window.get(), QRect(QPoint(0, 0), window_size));
        fire_slider = child<QSlider>("fire_slider");
        growth_slider = child<QSlider>("growth_slider");
        fire_label = child<QLabel>("fire_label");
        growth_label = child<QLabel>("growth_label");
    }

    // Uses EXPECT, not ASSERT, so a missing widget is reported but null is still returned. Callers
    // that need the widget assert on it themselves.
    template <typename Widget>
    Widget* child(const char* name) const {
        auto* widget = options->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // The window owns Options through Qt's parent relation. The raw pointers below are non-owning
    // and die with the window.
    std::unique_ptr<QWidget> window;
    Options* options = nullptr;
    QSlider* fire_slider = nullptr;
    QSlider* growth_slider = nullptr;
    QLabel* fire_label = nullptr;
    QLabel* growth_label = nullptr;
};
