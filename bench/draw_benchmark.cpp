#include "simulation/options.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QTransform>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <memory>

namespace {

// A full-HD screen, as the program's full-screen window may cover.
constexpr QSize screen_size{1920, 1080};
constexpr double percent = 100;
constexpr int max_turns_to_expose = 1000;

// The component in a window of the screen's size, as the program makes it,
// with the initial forest.
struct Scene {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    Options* options = nullptr;
    QImage image{screen_size, QImage::Format_RGB32};

    Scene() {
        window->resize(screen_size);
        options = new Options(window.get(), QRect(QPoint(0, 0), screen_size));
        image.fill(Qt::black);
    }
};

// The 422,500 cell fills alone, the forest standing still.
void cell_fills(benchmark::State& state) {
    Scene scene;
    const QRect clip(QPoint(0, 0), screen_size);
    for (auto _ : state) {
        Canvas gc(scene.image, clip);
        scene.options->draw_cells(gc);
        benchmark::DoNotOptimize(scene.image.constBits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * field_size * field_size);
}

// The same fills written past the cache, as the program writes them into
// the window's pixels. Into this private buffer, which the cache holds, they
// cost more; into the display's memory, which the X server has just read,
// they cost less (see the README's figures of the whole program).
void cell_fills_streamed(benchmark::State& state) {
    Scene scene;
    const QRect clip(QPoint(0, 0), screen_size);
    for (auto _ : state) {
        Canvas gc(scene.image, clip, QPoint(), PixelWrites::streamed);
        scene.options->draw_cells(gc);
        gc.settle();
        benchmark::DoNotOptimize(scene.image.constBits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * field_size * field_size);
}

// The same fills at a device pixel ratio, as the program writes them into
// its window on a screen that Qt scales by the ratio: each cell on the
// device pixels of its logical pixel (a 2 x 2 block at 200 %), past the
// cache, into a buffer of the screen's size in device pixels. The argument
// is the ratio in per cent; at 100 % these are the fills of
// cell_fills_streamed.
void cell_fills_at_ratio(benchmark::State& state) {
    Scene scene;
    const double ratio = static_cast<double>(state.range(0)) / percent;
    QImage device_pixels(screen_size * ratio, QImage::Format_RGB32);
    device_pixels.fill(Qt::black);
    const QTransform to_device = QTransform::fromScale(ratio, ratio);
    for (auto _ : state) {
        Canvas gc(device_pixels, to_device, device_pixels.rect(), QPoint(), PixelWrites::streamed);
        scene.options->draw_cells(gc);
        gc.settle();
        benchmark::DoNotOptimize(device_pixels.constBits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * field_size * field_size);
}

// A frame as the render callback makes it in the main loop, which asks for
// the field's area only: a generation, the background where no cell covers
// it, and the cells. The forest evolves from frame to frame, as on screen.
void render_frame(benchmark::State& state) {
    Scene scene;
    const QRect clip = Options::field_rect;
    for (auto _ : state) {
        Canvas gc(scene.image, clip);
        scene.options->on_render(gc, clip);
        benchmark::DoNotOptimize(scene.image.constBits());
        benchmark::ClobberMemory();
    }
}

// A whole frame as the main loop makes it: the field's area requested and
// processed, which paints the component through Qt's paint path, and the
// render callback straight into the window's backing store (an image, on
// the offscreen platform).
void widget_frame(benchmark::State& state) {
    Scene scene;
    scene.window->show();
    // Qt paints only an exposed window; the offscreen platform exposes it
    // once it handles the show.
    for (int turn = 0; turn < max_turns_to_expose && !scene.window->windowHandle()->isExposed();
         ++turn) {
        QCoreApplication::processEvents();
    }
    if (!scene.window->windowHandle()->isExposed()) {
        state.SkipWithError("the window was not exposed");
        return;
    }
    scene.options->process_repaint();  // the first frame renders everything
    for (auto _ : state) {
        scene.options->request_repaint(Options::field_rect);
        benchmark::DoNotOptimize(scene.options->process_repaint());
    }
}

BENCHMARK(cell_fills)->Unit(benchmark::kMillisecond);
BENCHMARK(cell_fills_streamed)->Unit(benchmark::kMillisecond);
BENCHMARK(cell_fills_at_ratio)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(render_frame)->Unit(benchmark::kMillisecond);
BENCHMARK(widget_frame)->Unit(benchmark::kMillisecond);

}  // namespace

// Widgets need a QApplication; the offscreen platform needs no display.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
