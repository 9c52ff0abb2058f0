#include "program_fixture.h"

#include <QTemporaryDir>

#include <map>
#include <string>

namespace glutheide_e2e {
namespace {

using WindowTest = ProgramTest;

TEST_F(WindowTest, CoversTheScreen) {
    const e2e::Window window = start_and_wait_for_window();
    EXPECT_EQ(e2e::window_rectangle(display(), window),
              (e2e::Rectangle{0, 0, screen_width, screen_height}));
    EXPECT_EQ(e2e::grab_screen(display(), e2e::Rectangle{screen_width - 1, screen_height - 1, 1, 1})
                  .pixel(0, 0),
              background_rgb)
        << "the component covers the window to its far corner";
    quit_with_escape();
}

TEST_F(WindowTest, PressingEscapeDoesNothingReleasingItEndsTheProgram) {
    start_and_wait_for_window();
    e2e::move_pointer(display(), 1500, 800);
    const e2e::KeySym escape = e2e::keysym_from_name("Escape");
    e2e::press_key(display(), escape);
    EXPECT_FALSE(program->wait_for_exit(1500ms).has_value()) << "a press alone ended it";
    e2e::release_key(display(), escape);
    EXPECT_EQ(program->wait_for_exit(20s), 0) << program_output();
}

// A held key is repeated by the X server as pairs of a release and a press.
// Qt calls a release a repeat only when the paired press has already
// arrived; on a busy machine it may not have, and the release reaches the
// program as a real one while Escape is still held.
TEST_F(WindowTest, AReleaseOfEscapeWhileItIsStillHeldDoesNotEndTheProgram) {
    const e2e::Window window = start_and_wait_for_window();
    e2e::move_pointer(display(), 1500, 800);
    const e2e::KeySym escape = e2e::keysym_from_name("Escape");
    e2e::press_key(display(), escape);
    ASSERT_TRUE(e2e::deliver_key_release(display(), window, escape));
    EXPECT_FALSE(program->wait_for_exit(1s).has_value())
        << "a repeat's release ended it while Escape was held";
    e2e::release_key(display(), escape);
    EXPECT_EQ(program->wait_for_exit(20s), 0) << program_output();
}

TEST_F(WindowTest, OtherKeysDoNotEndTheProgram) {
    start_and_wait_for_window();
    e2e::move_pointer(display(), 1500, 800);
    for (const char* key : {"q", "Return", "space", "F4", "Tab"}) {
        e2e::tap_key(display(), e2e::keysym_from_name(key));
    }
    EXPECT_FALSE(program->wait_for_exit(1s).has_value()) << program_output();
    quit_with_escape();
}

TEST_F(WindowTest, ACloseRequestEndsTheProgram) {
    const e2e::Window window = start_and_wait_for_window();
    ASSERT_TRUE(e2e::request_close(display(), window));
    EXPECT_EQ(program->wait_for_exit(20s), 0) << program_output();
}

TEST_F(WindowTest, EscapeEndsTheProgramAlsoWhileTheListIsOpen) {
    start_and_wait_for_window();
    e2e::click(display(), 700, 102);  // the neighbourhood box
    // The open list shows both items over the box and the row below it.
    ASSERT_TRUE(e2e::wait_until(
        [&] {
            const auto shot = e2e::grab_screen(display(), e2e::Rectangle{680, 95, 150, 35});
            return shot.count_pixels(background_rgb) == 0;
        },
        10s));
    e2e::tap_key(display(), e2e::keysym_from_name("Escape"));
    EXPECT_EQ(program->wait_for_exit(20s), 0) << program_output();
}

TEST_F(WindowTest, CommandLineArgumentsChangeNothing) {
    start({.arguments = {"-platform", "offscreen", "-reverse", "--no-such-option", "x"}});
    ASSERT_TRUE(e2e::wait_for_window(display(), window_title, 20s)) << program_output();
    ASSERT_TRUE(e2e::wait_until(
        [&] {
            return e2e::grab_screen(display(), e2e::Rectangle{700, 100, 1, 1}).pixel(0, 0) !=
                   background_rgb;
        },
        20s))
        << "the panel stands at the right of the field, as without arguments";
    quit_with_escape();
}

// A launcher that has gone away leaves the program's output on a pipe that
// no one reads. Without XDG_RUNTIME_DIR (under sudo, ssh or cron) Qt writes
// a warning there before the first frame, and any later warning would do
// the same; none of these writes may end the program.
TEST_F(WindowTest, RunsAsUsualWithItsOutputOnAPipeNoOneReads) {
    start_and_wait_for_window({.program = GLUTHEIDE_CLOSED_OUTPUT_LAUNCHER,
                               .arguments = {GLUTHEIDE_BINARY},
                               .environment_removals = {"XDG_RUNTIME_DIR"}});
    EXPECT_TRUE(field_keeps_changing(display()));
    quit_with_escape();
}

TEST_F(WindowTest, WithoutThemesTheProgramReportsAndEndsWith255) {
    QTemporaryDir elsewhere;
    start({.working_directory = elsewhere.path().toStdString()});
    EXPECT_EQ(program->wait_for_exit(20s), 255) << program_output();
    expect_report(program->standard_output(), "No themes found\n    at ");
    EXPECT_FALSE(e2e::find_window(display(), window_title).has_value())
        << "the window closes before the report";
}

struct DisplayCase {
    const char* name;
    std::map<std::string, std::string> environment;  // besides these, none of the three is set
    const char* message;                             // what the report says first
};

class WithoutADisplay : public ProgramTest, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(WithoutADisplay, TheProgramSaysWhichDisplayItTriedAndEndsWith255) {
    e2e::ProgramLaunch launch{
        .program = GLUTHEIDE_BINARY,
        .working_directory = GLUTHEIDE_SOURCE_DIR,
        .environment_overrides = GetParam().environment,
        .environment_removals = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}};
    e2e::ProgramRun run(launch);
    EXPECT_EQ(run.wait_for_exit(20s), 255) << "not Qt's abort (134)\n"
                                           << run.standard_output() << run.standard_error();
    expect_report(run.standard_output(), std::string(GetParam().message) + "\n");
    EXPECT_EQ(run.standard_output().find("Reinstalling"), std::string::npos)
        << "advice that does not apply\n"
        << run.standard_output();
}

INSTANTIATE_TEST_SUITE_P(
    Displays, WithoutADisplay,
    ::testing::Values(DisplayCase{"NotSet",
                                  {},
                                  "could not connect to display: none is set (neither DISPLAY nor "
                                  "WAYLAND_DISPLAY)"},
                      DisplayCase{"Empty",
                                  {{"DISPLAY", ""}},
                                  "could not connect to display: none is set (neither DISPLAY nor "
                                  "WAYLAND_DISPLAY)"},
                      DisplayCase{"Unreachable",
                                  {{"DISPLAY", ":9987"}},
                                  "could not connect to display \":9987\" (DISPLAY)"},
                      DisplayCase{"WaylandOnly",
                                  {{"WAYLAND_DISPLAY", "glutheide-no-such-wayland"}},
                                  "could not connect to display \"glutheide-no-such-wayland\" "
                                  "(WAYLAND_DISPLAY; DISPLAY is not set)"},
                      DisplayCase{
                          "ChosenPlatform",
                          {{"DISPLAY", ":9987"}, {"QT_QPA_PLATFORM", "xcb"}},
                          "could not connect to display \":9987\" (DISPLAY) with Qt's platform "
                          "\"xcb\" (QT_QPA_PLATFORM)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glutheide_e2e
