#pragma once

#include "screen_field.h"
#include "support/e2e_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace glutheide_e2e {

using namespace std::chrono_literals;

inline constexpr int screen_width = 1920;
inline constexpr int screen_height = 1080;
inline constexpr const char* window_title = "Glutheide";

// Where presses land on the panel: the sliders' tracks near their left end,
// well left of the thumb at the start position.
inline constexpr int track_left_x = 678;
inline constexpr int fire_track_y = 28;
inline constexpr int growth_track_y = 52;

// True once the field on screen differs from what it shows now: the program
// still steps and draws.
bool field_keeps_changing(e2e::Display* display, std::chrono::milliseconds timeout = 10s);

// The fatal-error report: on standard output, then exit status 255 without
// waiting for a key when there is no terminal to press one on.
void expect_report(const std::string& output, const std::string& message_start);

// The real program on a private 1920 x 1080 X server, started from the
// project folder unless a test says otherwise.
class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() = default;
    // On a screen of another size.
    ProgramTest(int width, int height) : screen{width, height} {}

    e2e::VirtualScreen screen{screen_width, screen_height};
    std::optional<e2e::ProgramRun> program;

    e2e::Display* display() { return screen.connection(); }

    // Starts the program under test, unless `extra` names another program
    // (one that runs it).
    void start(const e2e::ProgramLaunch& extra = {});
    // Starts the program and waits until its window shows the field.
    e2e::Window start_and_wait_for_window(const e2e::ProgramLaunch& extra = {});
    // Ends the program with a released Escape and expects exit status 0.
    void quit_with_escape();
    std::string program_output();
};

}  // namespace glutheide_e2e
