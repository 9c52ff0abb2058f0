#pragma once

#include <chrono>

// The application: it opens the display window, sets up the GUI with its
// theme and the simulation component, and runs the main loop, one frame per
// turn, until the user releases Escape or asks the window to close.
class Basic2D {
public:
    static constexpr const char* window_title = "Glutheide";
    // Frames, and with them generations, begin at least 10 ms apart: at most
    // 100 a second, so the forest runs at the same speed on every machine
    // fast enough for it, not as fast as each can draw (see FramePacer).
    static constexpr std::chrono::milliseconds frame_interval{10};

    // Runs the program's whole window life; returns 0 once the user ends it.
    // Throws Exception when the GUI cannot be set up (e.g. "No themes found").
    int start();

    // Keyboard handler: releasing Escape ends the program.
    void on_input_up(int key);
    // The window's close request ends the program.
    void on_window_close();

    bool quit_requested() const { return quit; }

private:
    bool quit = false;
};
