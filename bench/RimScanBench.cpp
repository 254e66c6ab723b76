/*
 * Times the four rim scans of ImageGetPixelColor on a drawn frame picture, and the left scan on a
 * picture with nothing drawn on it, both 1000 x 400. Each picture is made once, in a
 * function-local static, so the timed loops only scan. The combined benchmarks run all four scans
 * in each iteration beside one full copy of the picture's pixels, timed together through
 * timeBesideReference, which relates the scans' cost to a single pass over the bitmap.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BesideReference.h"
#include "bench/RunBenchmarks.h"
#include "platform/graphics/ImageContext.h"
#include "tryon/ImageGetPixelColor.h"

namespace {

// A 1000 x 400 frame picture: two rims and a bridge on a transparent background, the rims' outer
// edges a few pixels from the picture's sides, as the shop's frame pictures are.
const Picture& framePicture()
{
    static const Picture picture = [] {
        ImageContext context(Size{1000, 400}, false, 1);
        Canvas& canvas = context.canvas();
        const Color rim = Color::rgb255(40, 30, 30);
        // Each rim is 440 wide, at x 4 and at x 556, so the outer edges sit 4 pixels from either
        // side (556 + 440 = 996 of 1000); the bridge spans x 440 to 560, touching both rims.
        canvas.strokeRoundedRect(Rect::make(4, 60, 440, 300), 120, 14, rim);
        canvas.strokeRoundedRect(Rect::make(556, 60, 440, 300), 120, 14, rim);
        canvas.fillRect(Rect::make(440, 120, 120, 16), rim);
        return context.picture();
    }();
    return picture;
}

const Picture& emptyPicture()
{
    // Nothing is drawn on it, which is the case where a scan finds no opaque pixel.
    static const Picture picture = ImageContext(Size{1000, 400}, false, 1).picture();
    return picture;
}

// The size the frame is shown at, given to every scan: 250 x 100 keeps the picture's 5:2
// proportion at a quarter of its pixel size.
constexpr Size kShown{250, 100};

using Scan = Point (*)(const Picture&, Size);

void runScan(benchmark::State& state, Scan scan, const Picture& picture)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(scan(picture, kShown));
}

void BM_Left(benchmark::State& state) { runScan(state, &ImageGetPixelColor::getPixelPointInImageLeft, framePicture()); }
void BM_Right(benchmark::State& state) { runScan(state, &ImageGetPixelColor::getPixelPointInImageRight, framePicture()); }
void BM_LowLeft(benchmark::State& state) { runScan(state, &ImageGetPixelColor::getPixelPointInImageLowLeft, framePicture()); }
void BM_LowRight(benchmark::State& state) { runScan(state, &ImageGetPixelColor::getPixelPointInImageLowRight, framePicture()); }
// Nothing opaque: every pixel is read.
void BM_LeftTransparent(benchmark::State& state) { runScan(state, &ImageGetPixelColor::getPixelPointInImageLeft, emptyPicture()); }

// The four scans a placement runs on one frame picture, beside one plain pass over its bitmap (a
// copy of all of its bytes) in the same iterations.
void fourScansBesideOnePass(benchmark::State& state, const Picture& picture)
{
    // Four bytes per pixel over the pixel dimensions, so copyPixels has room for the whole bitmap.
    std::vector<std::uint8_t> copy(static_cast<std::size_t>(picture.pixelWidth()) * picture.pixelHeight() * 4);
    timeBesideReference(
        state,
        [&] {
            benchmark::DoNotOptimize(ImageGetPixelColor::getPixelPointInImageLeft(picture, kShown));
            benchmark::DoNotOptimize(ImageGetPixelColor::getPixelPointInImageRight(picture, kShown));
            benchmark::DoNotOptimize(ImageGetPixelColor::getPixelPointInImageLowLeft(picture, kShown));
            benchmark::DoNotOptimize(ImageGetPixelColor::getPixelPointInImageLowRight(picture, kShown));
        },
        [&] {
            picture.copyPixels(PixelLayout::NativeARGBPremultiplied, copy.data());
            benchmark::DoNotOptimize(copy.data());
            // Keeps the copy from being dropped as unused work.
            benchmark::ClobberMemory();
        });
}

void BM_FourScans(benchmark::State& state) { fourScansBesideOnePass(state, framePicture()); }
void BM_FourScansTransparent(benchmark::State& state) { fourScansBesideOnePass(state, emptyPicture()); }

}

BENCHMARK(BM_Left)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Right)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LowLeft)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LowRight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LeftTransparent)->Unit(benchmark::kMicrosecond);
// These two are timed by timeBesideReference, so they report manual time.
BENCHMARK(BM_FourScans)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FourScansTransparent)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The third argument 0 leaves a platform already chosen in the environment as it is;
    // runBenchmarks makes the application afterwards.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return runBenchmarks(argc, argv);
}
