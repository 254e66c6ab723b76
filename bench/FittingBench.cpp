// The fitting's two moments on the try-on screen, each timed beside a plain full-window render at
// scale 2 in the same iterations ("ratio"):
//  - tap to frames placed, local work only: the photo area's screenshot at scale 2 (drawn alone,
//    with the pixels of the whole screen's cut), the tenth-size copy, the offline detection, and
//    the placement with its rim scans and temples; the face service's answers come from memory at
//    once, built from the detected rectangles;
//  - one drag step: the move, the clamp, both temples re-aimed, and the window redrawn at scale 1.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "bench/BesideReference.h"
#include "bench/OpenTryOnScreen.h"
#include "bench/RunBenchmarks.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/ImageContext.h"
#include "platform/packages/FaceDetector.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "services/KQUtil.h"
#include "tryon/FaceRecognition.h"
#include "tryon/GlassesDrag.h"
#include "tryon/GlassesPlacement.h"

namespace {

const std::string kPhoto = "/usr/share/doc/libdlib19.1/examples/faces/2008_001009.jpg";
// The first hand-marked face of that photograph, in its pixels.
constexpr Rect kMarkedFace { { 145, 79 }, { 76, 76 } };
// The stand-in shop's sample frame pictures.
const std::filesystem::path kFrames
    = std::filesystem::path(TINGXI_SOURCE_DIR) / "tools" / "shop_server" / "sample" / "public" / "glass_small";

// The photograph's face enlarged into the photo area as a customer's crop would hold it.
std::optional<Picture> customerCrop()
{
    const auto photo = Picture::fromFile(kPhoto);
    if (!photo)
        return std::nullopt;
    const double scale = 380 / kMarkedFace.width();
    const Point origin { kMarkedFace.midX() - 384 / scale, kMarkedFace.midY() - 336 / scale };
    ImageContext context({ 768, 672 }, true, 1);
    context.canvas().drawPicture(*photo,
        Rect::make(-origin.x * scale, -origin.y * scale, photo->size().width * scale, photo->size().height * scale));
    return context.takePicture();
}

Json percentPoint(double x, double y) { return { { "x", x }, { "y", y } }; }

// The service's answer for the detected faces, as an analysis at the faces' usual proportions
// would give it: eyes at 30 % and 70 % of the face's width, 40 % down; ears at its sides.
FaceAnalysisReply answerFromMemory(const FaceDetectionResult& result)
{
    const Size size = result.picture.size();
    Json faces = Json::array();
    for (std::size_t i = 0; i < result.faces.size(); ++i) {
        const Rect& box = result.faces[i].bounds;
        const auto x = [&](double share) { return 100 * (box.minX() + share * box.width()) / size.width; };
        const double eyeY = 100 * (box.minY() + 0.4 * box.height()) / size.height;
        faces.push_back({ { "face_id", std::to_string(i) },
            { "attribute",
                { { "age", { { "value", 30 } } }, { "gender", { { "value", "Male" } } }, { "glass", { { "value", "None" } } } } },
            { "position", { { "eye_left", percentPoint(x(0.3), eyeY) }, { "eye_right", percentPoint(x(0.7), eyeY) } } } });
    }
    return { true, { { "face", faces } }, 0, "" };
}

std::optional<Json> earsFromMemory(const std::string&)
{
    return Json { { "result",
        Json::array({ { { "landmark", { { "contour_left1", percentPoint(20, 45) }, { "contour_right1", percentPoint(80, 45) } } } } }) } };
}

void clearPhoto(TryGlassViewController& screen)
{
    for (const auto& child : std::vector(screen.tryImgView()->subviews()))
        child->removeFromSuperview();
    while (auto alert = AlertView::visibleAlert())
        alert->dismissWithClickedButtonIndex(0, false);
}

struct Fitting {
    OpenScreen open = openScreen();
    std::shared_ptr<FaceDetector> detector = FaceDetector::open({ FaceTracking::On, 20, FaceDetectionAccuracy::Normal }, "");
    std::optional<Picture> frame = Picture::fromFile(kFrames / "quankuang_01.png");
    std::optional<Picture> temple = Picture::fromFile(kFrames / "quankuang_01+.png");
    std::size_t faces = 0;

    // Puts the enlarged face on the photo; false, with the reason, when a piece is missing.
    bool ready(benchmark::State& state)
    {
        const auto photo = customerCrop();
        const char* missing = !photo ? "example photograph missing"
            : !detector              ? "no face detector"
            : !frame || !temple      ? "sample frame pictures missing"
                                     : nullptr;
        if (missing) {
            state.SkipWithError(missing);
            return false;
        }
        open.screen->tryImgView()->setPicture(*photo);
        return true;
    }

    // A tap on a frame, from the screenshot to the frames placed.
    void tap()
    {
        TryGlassViewController& screen = *open.screen;
        clearPhoto(screen);
        const auto crop = FaceRecognition::photoArea(*screen.view());
        if (!crop)
            return;
        const Size small { static_cast<float>(crop->size().width) / 10.0F, static_cast<float>(crop->size().height) / 10.0F };
        const FaceDetectionResult result = detector->detect(TryGlassViewController::scaleToSize(*crop, small));
        faces = result.faces.size();
        GlassesPlacement::place(screen, answerFromMemory(result), frame, temple, earsFromMemory);
    }
};

void tapToFramesPlaced(benchmark::State& state)
{
    Fitting fitting;
    if (!fitting.ready(state))
        return;
    fitting.tap(); // fonts, pictures and the cascade warm up outside the timing
    timeBesideReference(state, [&] { fitting.tap(); }, [&] { renderWindowAtScaleTwo(*fitting.open.window); });
    state.counters["faces"] = static_cast<double>(fitting.faces);
    clearPhoto(*fitting.open.screen);
    RunLoop::main().reset();
}

BENCHMARK(tapToFramesPlaced)->UseManualTime()->Unit(benchmark::kMillisecond);

void dragStep(benchmark::State& state)
{
    Fitting fitting;
    if (!fitting.ready(state))
        return;
    TryGlassViewController& screen = *fitting.open.screen;
    fitting.tap();
    const auto glass = fitting.open.screen->glass();
    if (fitting.faces == 0 || !glass) {
        state.SkipWithError("no face placed");
        return;
    }
    while (auto alert = AlertView::visibleAlert())
        alert->dismissWithClickedButtonIndex(0, false);
    // The finger goes back and forth by a few points inside the frame, within the clamp's square.
    const Point centre = glass->center();
    GlassesDrag::touchesBegan(screen, centre);
    bool out = true;
    timeBesideReference(
        state,
        [&] {
            GlassesDrag::touchesMoved(screen, { centre.x + (out ? 4 : 0), centre.y + (out ? 3 : 0) });
            out = !out;
            Picture shown = Renderer::renderWindow(*fitting.open.window, 1);
            benchmark::DoNotOptimize(shown);
        },
        [&] { renderWindowAtScaleTwo(*fitting.open.window); });
    clearPhoto(screen);
    RunLoop::main().reset();
}

BENCHMARK(dragStep)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    prepareScreenBenchmarks();
    return runBenchmarks(argc, argv);
}
