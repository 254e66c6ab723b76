/*
 * Times drawing the sample screen at scales 1 and 2 in two ways: rendered into a new picture each
 * iteration, or drawn into one image context kept across iterations. Each case draws once before
 * its loop and reports the view count.
 */
#include <benchmark/benchmark.h>

#include "bench/RunBenchmarks.h"
#include "bench/SampleScreen.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"

namespace {

using SampleScreen::buildScreen;

int countViews(const View& view)
{
    // Counts the view itself plus all its descendants, so a leaf gives 1.
    int count = 1;
    for (const auto& child : view.subviews())
        count += countViews(*child);
    return count;
}

void drawScreen(benchmark::State& state)
{
    const double scale = static_cast<double>(state.range(0));
    auto screen = buildScreen();
    Renderer::render(*screen, scale); // fonts and layout warm up outside the timing
    for (auto _ : state) {
        Picture picture = Renderer::render(*screen, scale);
        // Keeps the unused picture from being optimized away.
        benchmark::DoNotOptimize(picture);
    }
    state.counters["views"] = countViews(*screen);
}

BENCHMARK(drawScreen)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One frame of the window: the tree drawn into a context that lives across frames.
void drawFrame(benchmark::State& state)
{
    const double scale = static_cast<double>(state.range(0));
    auto screen = buildScreen();
    ImageContext context({768, 1024}, true, scale);
    // This untimed first draw is the frame's warm-up.
    Renderer::draw(*screen, context.canvas());
    for (auto _ : state)
        Renderer::draw(*screen, context.canvas());
    state.counters["views"] = countViews(*screen);
}

BENCHMARK(drawFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv);
}
