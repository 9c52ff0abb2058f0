// Takes the README's picture of the running program: the real binary on a
// private 1920 x 1080 X server, a few seconds into the run, cropped to the
// field and the panel, with lightning turned off so that the fires of the
// start run through the forest as fronts. Usage: e2e_readme_screenshot <output.png>

#include "support/e2e_support.h"

#include <chrono>
#include <iostream>
#include <thread>

int main(int argc, char** argv) {
    using namespace std::chrono_literals;
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <output.png>\n";
        return 2;
    }
    e2e::VirtualScreen screen(1920, 1080);
    e2e::ProgramLaunch launch{.program = GLUTHEIDE_BINARY,
                              .working_directory = GLUTHEIDE_SOURCE_DIR,
                              .environment_overrides = screen.client_environment()};
    e2e::ProgramRun program(launch);
    if (!e2e::wait_for_window(screen.connection(), "Glutheide", 20s)) {
        std::cerr << "the program showed no window\n" << program.standard_output();
        return 1;
    }
    // Lightning off (a press on the fire slider's track, left of its thumb):
    // the fires of the start then run through the regrowing forest as fronts.
    std::this_thread::sleep_for(500ms);
    e2e::click(screen.connection(), 678, 28);
    std::this_thread::sleep_for(4s);
    e2e::move_pointer(screen.connection(), 1500, 800);
    const e2e::Screenshot shot =
        e2e::grab_screen(screen.connection(), e2e::Rectangle{0, 0, 1400, 680});
    e2e::tap_key(screen.connection(), e2e::keysym_from_name("Escape"));
    program.wait_for_exit(10s);
    if (!shot.save_png(argv[1])) {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
