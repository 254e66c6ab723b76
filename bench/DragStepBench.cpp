// One step of a drag on a full screen: a placed frame moves by a few points, the window produces
// the next frame and the desktop window's picture shows it. Timed beside the full redraw of the
// same window (render everything into a new picture, convert every pixel, paint the whole window)
// in the same iterations, at scale 1 and 2.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include <QImage>
#include <QPainter>

#include "bench/BesideReference.h"
#include "bench/RunBenchmarks.h"
#include "bench/SampleScreen.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "shell/FrameImage.h"

namespace {

void dragStep(benchmark::State& state)
{
    const double scale = static_cast<double>(state.range(0));
    auto window = Window::create();
    auto screen = SampleScreen::buildScreen();
    window->addSubview(screen);
    // A placed frame over the photograph.
    auto dragged = screen->subviews().front()->subviews().front();

    // What the desktop window shows, and the screen it is painted on.
    FrameImage shown;
    QImage display(static_cast<int>(768 * scale), static_cast<int>(1024 * scale), QImage::Format_ARGB32_Premultiplied);
    display.setDevicePixelRatio(scale);
    shown.update(window, window->renderFrame(scale), scale); // fonts and layout warm up
    QImage converted(display.size(), QImage::Format_RGBA8888);

    double step = 3;
    timeBesideReference(
        state,
        [&] {
            step = -step;
            dragged->setCenter({dragged->center().x + step, dragged->center().y + step / 2});
            const QRegion repaint = shown.update(window, window->renderFrame(scale), scale);
            QPainter painter(&display);
            for (const QRect& area : repaint)
                shown.paint(painter, area);
        },
        [&] {
            const Picture full = Renderer::renderWindow(*window, scale);
            full.copyPixels(PixelLayout::RGBA, converted.bits());
            converted.setDevicePixelRatio(scale);
            QPainter painter(&display);
            painter.drawImage(QPointF(0, 0), converted);
        });
}

BENCHMARK(dragStep)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LANG", "C.UTF-8", 0);
    return runBenchmarks(argc, argv);
}
