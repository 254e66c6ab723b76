// Scrolling a glasses grid of 120 frames: one frame of the try-on screen's lower part (the category
// strip with its grid, 768 x 288 at (0, 736)) laid out and drawn at scale 1, with every thumbnail
// already in the memory cache. Each iteration moves the grid's content a little further.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/RunBenchmarks.h"
#include "bench/SampleGlassGrid.h"
#include "catalogue/GlassTableViewController.h"
#include "catalogue/MyHostViewController.h"
#include "catalogue/PeiDaiDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/ImageCache.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

constexpr int kFrames = 120;

class QuietScreen : public PeiDaiDelegate {
public:
    void showDetail(const Json&, const Json&, const Json&, const std::string&) override { }
    void startPeiDai(const Json&) override { }
    std::shared_ptr<View> delegateView() override { return view; }
    std::shared_ptr<View> view = View::create(Screen::mainScreen().bounds());
};

void scrollGridFrame(benchmark::State& state)
{
    Settings::shared().setOverride("shop_base_url", "http://127.0.0.1:9");
    auto window = Window::create();
    auto screen = std::make_shared<QuietScreen>();
    window->addSubview(screen->view);
    auto strip = MyHostViewController::create();
    strip->setMIdDelegate(screen);
    strip->setListArr(Json::array({"全框", "半框", "无框", "太阳镜"}));
    strip->view()->setFrame(Rect::make(0, 736, 768, 288));
    screen->view->addSubview(strip->view());
    auto grid = std::dynamic_pointer_cast<GlassTableViewController>(strip->contentViewControllerIfMade(0));
    if (!grid) {
        state.SkipWithError("the strip made no grid");
        return;
    }
    if (fillGridWithSampleFrames(*grid, kFrames) < kFrames) {
        state.SkipWithError("sample thumbnails missing under tools/shop_server/sample/public");
        return;
    }

    auto collection = grid->collectionView();
    auto stripView = strip->view();
    ImageContext context({768, 288}, true, 1);
    Renderer::draw(*stripView, context.canvas()); // fonts, cells and layout warm up outside the timing
    const double bottom = collection->maximumContentOffset().y;
    double offset = 0;
    for (auto _ : state) {
        offset += 7;
        if (offset > bottom)
            offset = 0;
        collection->setContentOffset({0, offset});
        stripView->layoutIfNeeded();
        Renderer::draw(*stripView, context.canvas());
    }
    state.counters["items"] = collection->numberOfItemsInSection(0);
    state.counters["cells"] = static_cast<double>(collection->visibleCells().size());
    // The header's deferred first load never runs: the loop is not turned.
    RunLoop::main().reset();
    Settings::shared().clearOverrides();
}

BENCHMARK(scrollGridFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LANG", "C.UTF-8", 0);
    RunLoop::main().adoptCurrentThread();
    return runBenchmarks(argc, argv);
}
