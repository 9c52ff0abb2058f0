/*
 * Tests the forest held by Options: the initial fill from the shared generator, how a step uses
 * the sliders, the box and ignitions, how the field is drawn one pixel per cell from (15, 15) over
 * the background, and how presses set cells on fire. PlainForest acts as a separate model that is
 * filled and stepped with the same probabilities, and its grid is compared with the component's.
 * Drawing tests render into a QImage through a Canvas, grab the widget, or show the window and
 * read its pixels back from the screen.
 */
#include "first_difference.h"
#include "options_fixture.h"
#include "plain_forest.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr QRgb background = qRgb(153, 153, 229);
// Indexed by cell state 0, 1 and 2: black, green and red.
constexpr std::array<QRgb, 3> cell_colours = {qRgb(0, 0, 0), qRgb(0, 255, 0), qRgb(255, 0, 0)};

using Simulation = OptionsFixture;

// Each draw is scaled by 3/32768 and truncated, so a draw of 10923 gives state 1.
TEST_F(Simulation, TheInitialForestComesFromTheFirstDrawsColumnByColumn) {
    const Field& field = options->grid();
    EXPECT_EQ(
        (std::vector<CellState>{field[0][0], field[0][1], field[0][2], field[0][3], field[0][4]}),
        (std::vector<CellState>{0, 1, 0, 2, 1}));

    RandomGenerator replay;
    std::array<long, 3> expected{};
    std::array<long, 3> counted{};
    // Cell n sits at field[n / field_size][n % field_size], so the second index varies fastest.
    for (int n = 0; n < field_size * field_size; ++n) {
        const auto state = static_cast<CellState>(replay.next() * 3.0 / 32768.0);
        ++expected[static_cast<std::size_t>(state)];
        const CellState cell = field[n / field_size][n % field_size];
        ASSERT_EQ(cell, state) << "result " << n;
        ++counted[static_cast<std::size_t>(cell)];
    }
    EXPECT_EQ(counted, expected);
    // The replay made field_size squared draws, so matching states mean the fill took no extra
    // draws.
    EXPECT_EQ(RandomGenerator::shared().current_state(), replay.current_state())
        << "the fill takes exactly one draw per cell";
}

// Pixel (300, 40) maps to cell [285][25]. The ignition is mirrored into the copy, so after the
// next step previous must equal the copy with the fire in it.
TEST_F(Simulation, AStepReadsTheCurrentFieldWithItsIgnitions) {
    options->step();
    auto before = std::make_unique<Field>(options->grid());
    options->on_mouse_down(QPoint(300, 40));
    (*before)[285][25] = cell::burning;
    options->step();
    EXPECT_TRUE(options->previous() == *before) << "previous holds what was current";
    EXPECT_EQ(options->grid()[285][25], cell::empty) << "the ignited cell burns out";
}

TEST_F(Simulation, TheSlidersAndTheBoxGovernTheStep) {
    // Growth at 1, lightning at 0, eight cells: every empty cell grows, and a
    // tree burns exactly when its block holds fire.
    growth_slider->setValue(200);
    fire_slider->setValue(1);
    options->on_neighbourhood_selected(Options::eight_neighbourhood_id);
    // PlainForest is filled the same way, so it starts from the component's initial field. With
    // the same probabilities and eight cells, one step of each must agree cell for cell, and
    // first_difference must find no differing cell.
    auto plain = std::make_unique<PlainForest>();
    plain->fill_random();
    plain->four_neighbourhood = false;
    plain->growth_probability = [] { return 1.0F; };
    options->step();
    plain->step();
    EXPECT_EQ(first_difference(options->grid(), plain->grid), "");
}

// Drawing: the field, one pixel per cell from (15, 15), over the background.
class Drawing : public OptionsFixture {
protected:
    // This colour differs from the background and from every cell colour, so it marks pixels that
    // rendering never wrote.
    static constexpr QRgb untouched = qRgb(1, 2, 3);

    // As the later tests show, each on_render call also advances the field by one generation
    // before drawing.
    QImage render(const QRect& clip) {
        QImage image(window_size, QImage::Format_RGB32);
        image.fill(untouched);
        Canvas gc(image, clip);
        options->on_render(gc, clip);
        return image;
    }

    // Checks every field pixel inside `clip` against the current grid.
    void expect_field_shown(const QImage& image, const QRect& clip) {
        const Field& field = options->grid();
        for (int i = 0; i < field_size; ++i) {
            for (int j = 0; j < field_size; ++j) {
                // The first index is x and the second is y. Only pixels inside both the clip and
                // the image are checked.
                const QPoint pixel(15 + i, 15 + j);
                if (clip.contains(pixel) && image.rect().contains(pixel)) {
                    ASSERT_EQ(image.pixel(pixel),
                              cell_colours[static_cast<std::size_t>(field[i][j])])
                        << i << "," << j;
                }
            }
        }
    }
};

TEST_F(Drawing, CornerCellsAndTheBackgroundAroundTheField) {
    // At probability 1, empty becomes tree, tree burning, burning empty.
    growth_slider->setValue(200);
    fire_slider->setValue(200);
    Field& field = options->grid();
    field[0][0] = cell::empty;
    field[649][0] = cell::tree;
    field[0][649] = cell::burning;
    field[649][649] = cell::tree;

    // At probability 1 the empty corner (15, 15) turns green, the tree at (664, 15) turns red, the
    // burning cell at (15, 664) turns black, and the tree at (664, 664) turns red.
    const QImage image = render(QRect(QPoint(0, 0), window_size));
    EXPECT_EQ(image.pixel(15, 15), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(664, 15), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(15, 664), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(664, 664), qRgb(255, 0, 0));
    // These points lie just outside the 650 by 650 square from 15 to 664, at the window's far
    // corners, or in the strip at x = 670 before the panel. All of them show the background.
    for (const QPoint outside :
         {QPoint(14, 14), QPoint(14, 300), QPoint(300, 14), QPoint(665, 665), QPoint(665, 300),
          QPoint(300, 665), QPoint(0, 0), QPoint(1279, 799), QPoint(670, 15)}) {
        EXPECT_EQ(image.pixel(outside), background) << outside.x() << "," << outside.y();
    }
    expect_field_shown(image, image.rect());
}

// 19/199 is the probability at slider position 20, where both sliders start. One PlainForest step
// from the same fill must equal what the first render shows.
TEST_F(Drawing, TheFirstPictureShowsTheGenerationAfterTheInitialOne) {
    auto plain = std::make_unique<PlainForest>();
    plain->fill_random();
    plain->growth_probability =
        plain->lightning_probability = [] { return static_cast<float>(19 / 199.0); };
    plain->step();
    const QImage image = render(QRect(QPoint(0, 0), window_size));
    EXPECT_EQ(options->grid(), plain->grid);
    expect_field_shown(image, image.rect());
}

// Pixels outside the clip stay untouched. (680, 650) lies right of the field's last column, 664,
// so it shows the background. The generator's state still moves, because the whole field advanced.
TEST_F(Drawing, ASmallClipShowsOnlyThereButTheWholeFieldAdvances) {
    const QRect clip(600, 600, 100, 80);
    RandomGenerator before = RandomGenerator::shared();
    const QImage image = render(clip);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!clip.contains(x, y)) {
                ASSERT_EQ(image.pixel(x, y), untouched) << x << "," << y;
            }
        }
    }
    expect_field_shown(image, clip);
    EXPECT_EQ(image.pixel(680, 650), background);
    EXPECT_NE(RandomGenerator::shared().current_state(), before.current_state());

    // A clip that misses the field still advances it, by one generation.
    auto expected = std::make_unique<PlainForest>();
    expected->grid = options->grid();
    expected->generator = RandomGenerator::shared();
    expected->growth_probability =
        expected->lightning_probability = [] { return static_cast<float>(19 / 199.0); };
    expected->step();
    // The clip at (900, 500) misses the field, yet the grid must equal one PlainForest step taken
    // from the same grid and generator state.
    render(QRect(900, 500, 50, 50));
    EXPECT_EQ(options->grid(), expected->grid);
}

TEST_F(Drawing, AnUnknownCellStateLeavesTheBackground) {
    options->grid()[5][5] = 7;
    options->step();
    options->grid()[5][5] = 7;  // the next exchange brings it back
    const QImage image = render(QRect(QPoint(0, 0), window_size));
    // State 7 survives the render's step, and pixel (20, 20) for cell [5][5] shows the background,
    // since 7 has no colour.
    EXPECT_EQ(options->grid()[5][5], 7);
    EXPECT_EQ(image.pixel(20, 20), background);
}

// The default area, width and height -1, grabs the whole widget. The result is converted to RGB32
// so its pixels compare with qRgb values.
QImage shown(QWidget* widget, const QRect& area = QRect(QPoint(0, 0), QSize(-1, -1))) {
    return widget->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(Drawing, AFrameRendersTheRequestedAreasOnceAndTheWidgetShowsIt) {
    // process_repaint returns the area it rendered.
    EXPECT_EQ(options->process_repaint(), QRect(QPoint(0, 0), window_size))
        << "a new component renders all of itself first";
    const QImage first = shown(options, QRect(0, 0, 700, 700));
    expect_field_shown(first, first.rect());
    EXPECT_EQ(first.pixel(5, 5), background);

    // Two requests in one frame merge: one render, one generation.
    const auto before = std::make_unique<Field>(options->grid());
    options->request_repaint(Options::field_rect);
    options->request_repaint(QRect(700, 300, 10, 10));
    EXPECT_EQ(options->process_repaint(), Options::field_rect.united(QRect(700, 300, 10, 10)));
    EXPECT_EQ(options->previous(), *before);
    const QImage second = shown(options, QRect(0, 0, 700, 700));
    expect_field_shown(second, second.rect());

    // After a frame with no request, process_repaint returns an empty rectangle and the field
    // stays the same.
    EXPECT_EQ(options->process_repaint(), QRect()) << "nothing requested, nothing rendered";
    EXPECT_EQ(options->previous(), *before) << "and no generation computed";
}

TEST_F(Drawing, QtsOwnRepaintsShowThePictureWithoutAdvancingTheForest) {
    // Grabbing makes Qt paint the widget. These paints show the stored picture and take no draws
    // from the generator, so two grabs are identical.
    options->process_repaint();
    const std::uint32_t state = RandomGenerator::shared().current_state();
    const QImage once = shown(options);
    const QImage again = shown(options);
    EXPECT_EQ(RandomGenerator::shared().current_state(), state);
    EXPECT_EQ(once, again);
}

// What the window's own pixels hold, as the screen would show them.
QImage window_pixels(QWidget* window) {
    return window->screen()
        ->grabWindow(window->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The window is shown and exposed first, so the screen holds its pixels when grabWindow reads
// them.
class ShownDrawing : public Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
};

// Right after a frame, the screen's window pixels already show the field, and previous proves that
// exactly one generation was computed.
TEST_F(ShownDrawing, AFrameDrawsStraightIntoTheWindowAndAdvancesOnce) {
    options->process_repaint();
    const auto before = std::make_unique<Field>(options->grid());
    options->request_repaint(Options::field_rect);
    EXPECT_EQ(options->process_repaint(), Options::field_rect);
    EXPECT_EQ(options->previous(), *before) << "exactly one generation";
    const QImage pixels = window_pixels(window.get());
    expect_field_shown(pixels, pixels.rect());
    EXPECT_EQ(pixels.pixel(5, 5), background);
    EXPECT_EQ(pixels.pixel(1279, 799), background);
}

TEST_F(ShownDrawing, ARepaintOfSeveralAreasLeavesTheWidgetsBetweenThem) {
    options->process_repaint();
    // This rectangle covers both sliders, from y = 20 to 60. Pixel (200, 8) inside it must differ
    // from the background.
    const QRect sliders(675, 20, 400, 41);
    const QImage sliders_before = window_pixels(window.get()).copy(sliders);
    ASSERT_NE(sliders_before.pixel(200, 8), background) << "the sliders are drawn";
    // The field and a label: two rectangles whose bounding box covers the
    // sliders, which Qt does not repaint now.
    options->repaint(QRegion(Options::field_rect) + QRegion(growth_label->geometry()));
    const QImage pixels = window_pixels(window.get());
    EXPECT_EQ(pixels.copy(sliders), sliders_before);
    expect_field_shown(pixels, pixels.rect());
}

// The component sits at (50, 30) inside a larger window, so cell (i, j) appears at window pixel
// (65 + i, 45 + j). With no fixture, the test resets the shared generator itself.
TEST(ShownComponent, AwayFromTheWindowsCornerItDrawsInItsOwnPlace) {
    RandomGenerator::shared() = RandomGenerator{};
    QWidget window;
    window.resize(1400, 900);
    auto* options = new Options(&window, QRect(50, 30, 1280, 800));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    options->process_repaint();
    const QImage pixels = window_pixels(&window);
    const Field& field = options->grid();
    for (const auto& [i, j] : {std::pair{0, 0}, {649, 0}, {0, 649}, {649, 649}, {300, 200}}) {
        EXPECT_EQ(pixels.pixel(50 + 15 + i, 30 + 15 + j),
                  cell_colours[static_cast<std::size_t>(field[i][j])])
            << i << "," << j;
    }
    EXPECT_EQ(pixels.pixel(50 + 5, 30 + 5), background);
}

// Grabbing the component renders into the grab's image only, and the window's screen pixels stay
// as they were.
TEST_F(ShownDrawing, GrabbingTheComponentLeavesTheWindowAlone) {
    options->process_repaint();
    const QImage pixels = window_pixels(window.get());
    const QImage grabbed = shown(options, QRect(0, 0, 700, 700));
    expect_field_shown(grabbed, grabbed.rect());
    EXPECT_EQ(window_pixels(window.get()), pixels);
}

// With the component shrunk to 300 by 200, the request for field_rect renders only the widget's
// own 300 by 200.
TEST_F(Drawing, AWindowSmallerThanTheFieldDrawsInsideItsBuffer) {
    window->resize(300, 200);
    options->resize(300, 200);
    options->request_repaint(Options::field_rect);
    EXPECT_EQ(options->process_repaint(), QRect(0, 0, 300, 200));
    const QImage image = shown(options);
    ASSERT_EQ(image.size(), QSize(300, 200));
    expect_field_shown(image, image.rect());
    EXPECT_EQ(image.pixel(5, 5), background);

    // A canvas whose buffer is smaller than its clip rectangle keeps to it.
    QImage small(40, 30, QImage::Format_RGB32);
    // The canvas narrows its clip to the 40 by 30 buffer. Pixel (39, 29) shows cell [24][14],
    // since 39 - 15 = 24 and 29 - 15 = 14.
    Canvas gc(small, QRect(0, 0, 1000, 1000));
    EXPECT_EQ(gc.clip_rect(), QRect(0, 0, 40, 30));
    options->on_render(gc, QRect(0, 0, 1000, 1000));
    EXPECT_EQ(small.pixel(39, 29), cell_colours[static_cast<std::size_t>(options->grid()[24][14])]);
}

// Mouse ignition: the press position in window pixels picks the cell.
struct PressCase {
    // position is given in window pixels, and i and j name the cell expected to burn.
    const char* name;
    QPoint position;
    int i;  // -1: nothing changes
    int j;
};

class Ignition : public OptionsFixture, public ::testing::WithParamInterface<PressCase> {};

// Every cell is set to tree first. A press must turn exactly one cell burning, and restoring that
// cell must give back the filled field.
TEST_P(Ignition, APressSetsTheCellUnderThePointerOnFire) {
    const PressCase& c = GetParam();
    Field& field = options->grid();
    for (FieldColumn& column : field) {
        column.fill(cell::tree);
    }
    const auto before = std::make_unique<Field>(field);
    options->on_mouse_down(c.position);
    if (c.i < 0) {
        EXPECT_EQ(field, *before);
        return;
    }
    EXPECT_EQ(field[c.i][c.j], cell::burning);
    field[c.i][c.j] = cell::tree;
    EXPECT_EQ(field, *before) << "only that cell changes";
}

// Pixel 16 in either axis maps to index 1. Presses on pixel 15, which shows index 0, ignite
// nothing. So do presses beyond 664, at negative coordinates, on the panel's widgets and far off
// the window.
INSTANTIATE_TEST_SUITE_P(Presses, Ignition,
                         ::testing::Values(PressCase{"FirstReachable", {16, 16}, 1, 1},
                                           PressCase{"LastCell", {664, 664}, 649, 649},
                                           PressCase{"Inside", {300, 40}, 285, 25},
                                           PressCase{"ColumnOfIndexZero", {15, 300}, -1, -1},
                                           PressCase{"RowOfIndexZero", {300, 15}, -1, -1},
                                           PressCase{"RightOfTheField", {665, 300}, -1, -1},
                                           PressCase{"BelowTheField", {300, 665}, -1, -1},
                                           PressCase{"Negative", {-5, 300}, -1, -1},
                                           PressCase{"NegativeY", {300, -1}, -1, -1},
                                           PressCase{"TopLeftCorner", {0, 0}, -1, -1},
                                           PressCase{"StripBeforeThePanel", {670, 100}, -1, -1},
                                           PressCase{"OnASlider", {700, 28}, -1, -1},
                                           PressCase{"OnTheBox", {700, 100}, -1, -1},
                                           PressCase{"FarAway", {100000, -100000}, -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A press on a cell that is already burning leaves the whole field unchanged.
TEST_F(Simulation, APressOnABurningCellChangesNothing) {
    Field& field = options->grid();
    field[285][25] = cell::burning;
    const auto before = std::make_unique<Field>(field);
    options->on_mouse_down(QPoint(300, 40));
    EXPECT_EQ(field, *before);
}

}  // namespace
