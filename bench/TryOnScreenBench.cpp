// The try-on screen's two heavy moments, each timed beside a plain full-window render at scale 2 in
// the same iterations, so the "ratio" counter compares like with like on whatever machine runs it:
//  - opening: the screen made, pushed (layout file, bar, strip, menu) and its first frame drawn;
//  - sharing: the screenshot of the screen's view, the photo-area cut and the PNG encoding.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BesideReference.h"
#include "bench/RunBenchmarks.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/Picture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tryon/PhotoAreaSnapshot.h"
#include "tryon/TryGlassViewController.h"

namespace {

const std::filesystem::path kPhoto = "/usr/share/doc/libdlib19.1/examples/faces/2008_001009.jpg";

// A key window on a stack [home, try-on] with the try-on screen open.
struct OpenScreen {
    std::shared_ptr<Window> window;
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<TryGlassViewController> screen;
};

OpenScreen openScreen()
{
    OpenScreen open;
    open.window = Window::create();
    open.window->setBackgroundColor(Color::whiteColor());
    open.navigation = NavigationController::create(ViewController::create());
    open.window->setRootViewController(open.navigation);
    open.window->makeKeyAndVisible();
    open.screen = TryGlassViewController::create();
    open.screen->setHostArr(Json::array({ "全框", "半框", "无框", "太阳镜" }));
    open.navigation->pushViewController(open.screen, false);
    return open;
}

// A plain render of the whole window at scale 2, the reference of both.
void renderWindow(Window& window)
{
    Picture plain = Renderer::renderWindow(window, 2);
    benchmark::DoNotOptimize(plain);
}

void openTryOnScreen(benchmark::State& state)
{
    openScreen(); // fonts, layout file and pictures warm up outside the timing
    OpenScreen open;
    timeBesideReference(
        state,
        [&] {
            open = openScreen(); // the previous screen is released here too, as a real re-open would
            Picture first = Renderer::renderWindow(*open.window, 2);
            benchmark::DoNotOptimize(first);
        },
        [&] { renderWindow(*open.window); });
    // The strips' page requests fail against the closed port; their answers are dropped here.
    RunLoop::main().reset();
}

BENCHMARK(openTryOnScreen)->UseManualTime()->Unit(benchmark::kMillisecond);

void shareScreenshot(benchmark::State& state)
{
    OpenScreen open = openScreen();
    const auto photo = Picture::fromFile(kPhoto.string());
    if (!photo) {
        state.SkipWithError("example photograph missing");
        return;
    }
    open.screen->tryImgView()->setPicture(*photo);
    open.screen->showDetail("198.00", "TX-QK-001", "1001", "a,b");
    RunLoop::main().advance(1);
    renderWindow(*open.window);
    std::size_t bytes = 0;
    timeBesideReference(
        state,
        [&] {
            const auto area = PhotoAreaSnapshot::take(*open.screen->view(), 2);
            const std::string png = area ? area->encodePNG() : std::string();
            benchmark::DoNotOptimize(png.data());
            bytes = png.size();
        },
        [&] { renderWindow(*open.window); });
    state.counters["png_kb"] = static_cast<double>(bytes) / 1024;
    RunLoop::main().reset();
}

BENCHMARK(shareScreenshot)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LANG", "C.UTF-8", 0);
    RunLoop::main().adoptCurrentThread();
    RunLoop::main().setClock(std::make_shared<ManualClock>());
    // No shop: the grids' requests end at once on a closed loopback port.
    Settings::shared().setOverride("shop_base_url", "http://127.0.0.1:9");
    Settings::shared().setOverride("shop_domain", "127.0.0.1:9");
    return runBenchmarks(argc, argv);
}
