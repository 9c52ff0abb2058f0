#include "simulation/options.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace {

// A full-HD screen, as the program's full-screen window may cover.
constexpr QSize screen_size{1920, 1080};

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

// A whole frame as the main loop makes it: the field's area rendered
// through the render callback, then shown through the widget's paint path
// (into a pixmap here, where the program's window has its backing store).
void widget_frame(benchmark::State& state) {
    Scene scene;
    scene.options->process_repaint();  // the first frame renders everything
    for (auto _ : state) {
        scene.options->request_repaint(Options::field_rect);
        const QRect rendered = scene.options->process_repaint();
        QPixmap shown = scene.options->grab(rendered);
        benchmark::DoNotOptimize(shown);
    }
}

BENCHMARK(cell_fills)->Unit(benchmark::kMillisecond);
BENCHMARK(cell_fills_streamed)->Unit(benchmark::kMillisecond);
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
