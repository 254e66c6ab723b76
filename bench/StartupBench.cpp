// Start-up and memory of the whole program, each measured in a fresh process beside an empty Qt
// window in the same iteration:
//  - splashFirstFrame: process start to the splash's first frame drawn, on a first launch (goal:
//    1.2 times the empty window at most);
//  - homeOnLaterLaunch: process start to the home screen drawn on a later launch (the splash's
//    one-second timer and the cross-dissolve included, as the customer waits for them);
//  - residentMemory: resident memory once the try-on workspace shows a grid of 120 thumbnails and
//    a 12-megapixel photo, handed over and cropped as a customer does (goal: 150 MB at most),
//    beside the empty window's.
// The start figures time whole processes from spawn to exit: LaunchProbe, linked exactly as the
// desktop program is (bench/probes), against EmptyWindowProbe, a program that links Qt's widgets
// alone and shows an empty window of the same size; the reference is what Qt itself costs, so
// every library the program loads at start counts against it. Both draw on the offscreen platform
// and leave out the window system's own drawing. The memory figure's processes are this program
// run again with "--probe=<what>".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <unistd.h>

#include "app/AppDelegate.h"
#include "bench/BesideReference.h"
#include "bench/LaunchedApplication.h"
#include "bench/ProbeProcess.h"
#include "bench/RunBenchmarks.h"
#include "bench/SampleGlassGrid.h"
#include "catalogue/MyHostViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageContext.h"
#include "platform/packages/ImageCropViewController.h"
#include "platform/packages/WebView.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "shell/ShellWidget.h"
#include "tryon/TryGlassViewController.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPhoto = "/usr/share/doc/libdlib19.1/examples/faces/2008_001009.jpg";
constexpr int kThumbnails = 120;
// The longest a probe waits for what it measures.
constexpr int kProbeTimeoutMilliseconds = 20000;

// Resident memory of this process in bytes, from /proc.
double residentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) * 1024;
    return 0;
}

// --- the probes (child processes) ---

int probeEmptyWindow(int argc, char** argv, bool reportMemory)
{
    QApplication qt(argc, argv);
    QWidget window;
    window.setFixedSize(ShellWidget::kWidth, ShellWidget::kHeight);
    window.show();
    window.repaint();
    if (reportMemory)
        std::printf("%.0f\n", residentBytes());
    return 0;
}

// Launches the application as the program does, with the window shown; `until` is polled from
// Qt's loop and, once it holds, the window draws its frame and the probe ends.
int probeApplication(int argc, char** argv, const std::function<bool(AppDelegate&)>& until,
    const std::function<void()>& report = {})
{
    LaunchedApplication launched(argc, argv);
    if (!launched.runUntil([&] { return until(launched.delegate()); }))
        return 1;
    if (report)
        report();
    return 0;
}

bool homeIsOnScreen(AppDelegate& delegate)
{
    auto splash = delegate.window()->rootViewController();
    auto nav = delegate.nav();
    return splash && nav && splash->presentedViewController() == nav && !nav->view()->isAnimating();
}

// The try-on workspace over the launch's stack, its first grid holding 120 thumbnails.
std::shared_ptr<TryGlassViewController> showWorkspace(AppDelegate& delegate)
{
    auto tryOn = TryGlassViewController::create();
    tryOn->setHostArr(Json::array({ "全框", "半框", "无框", "太阳镜" }));
    delegate.nav()->pushViewController(tryOn, false);
    // The first category's grid, as a tap on its tab shows it.
    tryOn->hostController()->selectTabAtIndex(0, false);
    auto grid = std::dynamic_pointer_cast<GlassTableViewController>(tryOn->hostController()->contentViewControllerIfMade(0));
    if (!grid || fillGridWithSampleFrames(*grid, kThumbnails) < kThumbnails) {
        std::fprintf(stderr, "StartupBench: no grid of %d sample thumbnails\n", kThumbnails);
        return nullptr;
    }
    // Closes the photo source menu that the first entry opens.
    if (auto menu = ActionSheet::visibleSheet())
        menu->dismissWithClickedButtonIndex(menu->cancelButtonIndex(), false);
    return tryOn;
}

// The crop editor over the try-on screen once it is fully up, or null.
std::shared_ptr<ImageCropViewController> shownEditor(const AppDelegate& delegate)
{
    auto holder = std::dynamic_pointer_cast<NavigationController>(delegate.nav()->presentedViewController());
    if (!holder || holder->view()->isAnimating())
        return nullptr;
    return std::dynamic_pointer_cast<ImageCropViewController>(holder->topViewController());
}

// A customer's road to a 12-megapixel photo in the workspace: the photo handed to the screen,
// cropped in the editor with its first rectangle, the editor gone. Polled until it is done.
class PhotoRoad {
public:
    explicit PhotoRoad(std::string photoFile) : m_photoFile(std::move(photoFile)) { }

    // True once the photo shows with the editor gone, or the road failed.
    bool step(AppDelegate& delegate)
    {
        switch (m_stage) {
        case Stage::Home:
            if (!homeIsOnScreen(delegate))
                return false;
            m_screen = showWorkspace(delegate);
            if (!m_screen || !handOverPhoto())
                return fail();
            m_stage = Stage::Editor;
            return false;
        case Stage::Editor:
            if (auto editor = shownEditor(delegate)) {
                m_editor = editor;
                editor->done();
                m_stage = Stage::Closing;
            }
            return false;
        case Stage::Closing:
            // Gone once its sheet has slid away and nothing holds it any more.
            if (!m_editor.expired())
                return false;
            m_stage = Stage::Done;
            return true;
        case Stage::Done:
            return true;
        }
        return true;
    }
    [[nodiscard]] bool failed() const { return m_failed; }

private:
    enum class Stage { Home, Editor, Closing, Done };

    bool handOverPhoto()
    {
        const auto photo = Picture::fromFile(m_photoFile);
        if (!photo || photo->pixelWidth() * photo->pixelHeight() < 12'000'000) {
            std::fprintf(stderr, "StartupBench: no 12-megapixel photo in %s\n", m_photoFile.c_str());
            return false;
        }
        m_screen->writePhoto(*photo);
        return true;
    }
    bool fail()
    {
        m_failed = true;
        m_stage = Stage::Done;
        return true;
    }

    std::string m_photoFile;
    Stage m_stage = Stage::Home;
    std::shared_ptr<TryGlassViewController> m_screen;
    std::weak_ptr<ImageCropViewController> m_editor;
    bool m_failed = false;
};

int runProbe(const std::string& probe, int argc, char** argv)
{
    if (probe == "empty-memory")
        return probeEmptyWindow(argc, argv, true);
    if (probe.rfind("memory:", 0) == 0) {
        PhotoRoad road(probe.substr(7));
        const int status = probeApplication(
            argc, argv, [&](AppDelegate& delegate) { return road.step(delegate); },
            [&] { std::printf("%.0f\n", road.failed() ? 0.0 : residentBytes()); });
        return road.failed() ? 1 : status;
    }
    return 2;
}

// --- the parent: starts probes and times them ---

// Runs this program again as `probe` on the data folder `data`, and waits for it.
ProbeResult startProbe(const std::string& probe, const fs::path& data)
{
    return runProbeProcess(fs::read_symlink("/proc/self/exe").string(), "--probe=" + probe, data);
}

// A data folder whose store says the guide was finished on an earlier launch.
fs::path laterLaunchFolder(const fs::path& root)
{
    const fs::path data = root / "later";
    UserDefaults store(data / "tingxi" / "UserDefaults.sqlite");
    store.setBool(true, AppDelegate::kEverLaunchedKey);
    store.setBool(false, AppDelegate::kFirstLaunchKey);
    store.synchronize();
    return data;
}

struct Folders {
    fs::path root = fs::temp_directory_path() / ("tingxi-startup-bench-" + std::to_string(getpid()));
    ~Folders() { fs::remove_all(root); }
};

void splashFirstFrame(benchmark::State& state)
{
    Folders folders;
    bool ok = true;
    int launch = 0;
    timeBesideReference(
        state,
        [&] {
            // Each launch a first launch: a folder of its own.
            ok = runProbeProcess(TINGXI_LAUNCH_PROBE, "splash", folders.root / std::to_string(launch++)).ok && ok;
        },
        [&] { ok = runProbeProcess(TINGXI_EMPTY_WINDOW_PROBE, "", folders.root / "empty").ok && ok; });
    if (!ok)
        state.SkipWithError("a probe failed");
    state.counters["goal_ratio"] = 1.2;
}
BENCHMARK(splashFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void homeOnLaterLaunch(benchmark::State& state)
{
    Folders folders;
    const fs::path data = laterLaunchFolder(folders.root);
    bool ok = true;
    timeBesideReference(
        state, [&] { ok = runProbeProcess(TINGXI_LAUNCH_PROBE, "home", data).ok && ok; },
        [&] { ok = runProbeProcess(TINGXI_EMPTY_WINDOW_PROBE, "", folders.root / "empty").ok && ok; });
    if (!ok)
        state.SkipWithError("a probe failed");
}
BENCHMARK(homeOnLaterLaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A 12-megapixel JPEG (4000 x 3000) made from the example photograph.
std::optional<fs::path> twelveMegapixelPhoto(const fs::path& root)
{
    const auto source = Picture::fromFile(kPhoto.string());
    if (!source)
        return std::nullopt;
    ImageContext context({ 4000, 3000 }, true, 1);
    context.canvas().drawPicture(*source, Rect::make(0, 0, 4000, 3000));
    const fs::path file = root / "photo-12mp.jpg";
    fs::create_directories(root);
    const std::string bytes = context.takePicture().encodeJPEG(90);
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

void residentMemory(benchmark::State& state)
{
    Folders folders;
    const fs::path data = laterLaunchFolder(folders.root);
    const auto photo = twelveMegapixelPhoto(folders.root);
    if (!photo) {
        state.SkipWithError("example photograph missing");
        return;
    }
    double workspace = 0;
    double empty = 0;
    for (auto _ : state) {
        const ProbeResult measured = startProbe("memory:" + photo->string(), data);
        const ProbeResult reference = startProbe("empty-memory", folders.root / "empty");
        if (!measured.ok || !reference.ok) {
            state.SkipWithError("a probe failed");
            return;
        }
        workspace = std::stod(measured.output);
        empty = std::stod(reference.output);
    }
    state.counters["rss_mb"] = workspace / (1 << 20);
    state.counters["reference_rss_mb"] = empty / (1 << 20);
    state.counters["ratio"] = empty > 0 ? workspace / empty : 0;
    state.counters["goal_mb"] = 150;
}
BENCHMARK(residentMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LANG", "C.UTF-8", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    // No shop: requests end at once on a closed loopback port.
    setenv("TINGXI_SHOP_BASE_URL", "http://127.0.0.1:9", 1);
    setenv("TINGXI_SHOP_DOMAIN", "127.0.0.1:9", 1);
    if (argc >= 2 && std::string(argv[1]).rfind("--probe=", 0) == 0)
        return runProbe(std::string(argv[1]).substr(8), argc, argv);
    return runBenchmarks(argc, argv);
}
