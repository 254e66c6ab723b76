// The wait for the first web page of a run: from the tap on "加入我们" on the home screen to the
// join-us page's content drawn in the desktop window, beside a later page (back, and the same tap
// again) in the same process, which is the reference. Each iteration is a fresh process, as only a
// run's first page starts the browser engine:
//  - firstPageAfterASecond: the customer taps a second after the home screen shows (typical);
//  - firstPageAtOnce: the tap comes the moment the home screen shows (worst case: the engine is
//    still being readied).
// Every frame the window shows between the tap and the content is looked at: darkest_share is the
// largest share of a frame's pixels that are near black (goal 0: no dark frame ever). goal_ms is
// the wait the first page may take. The frames are grabbed every few milliseconds while waiting;
// the grabbing itself takes time from the window, so the figures are a little longer than a
// customer's. On the offscreen platform (the default) a frame is the window's own picture; run on
// a display (QT_QPA_PLATFORM=xcb, e.g. under Xvfb) it is read back from the screen, which also
// shows what the window system makes of the window (a window turned black while it is recreated
// for GPU composition shows only there). Left out: the process start and the splash, which
// StartupBench measures.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QMouseEvent>
#include <QTimer>
#include <unistd.h>

#include "app/AppDelegate.h"
#include "bench/LaunchedApplication.h"
#include "bench/ProbeProcess.h"
#include "bench/RunBenchmarks.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "tools/shop_server/ShopServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Where the home screen's join-us button and the information page's back button are (points).
constexpr QPointF kJoinUsButton(232, 804);
constexpr QPointF kBackButton(41, 42);
// The longest a probe waits for anything.
constexpr double kProbeTimeoutSeconds = 30;
constexpr double kGoalMilliseconds = 800;

double seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// --- the probe (a child process) ---

class Probe {
public:
    explicit Probe(LaunchedApplication& launched) : m_launched(launched), m_widget(launched.widget()) { }

    // Turns the program's loops until `condition` holds.
    bool waitFor(const std::function<bool()>& condition)
    {
        const auto deadline = Clock::now() + std::chrono::duration<double>(kProbeTimeoutSeconds);
        while (Clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            m_widget.pump();
            if (condition())
                return true;
        }
        return false;
    }

    void tap(QPointF point)
    {
        QMouseEvent press(QEvent::MouseButtonPress, point, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, point, point, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_widget, &release);
    }

    bool homeIsOnScreen() const { return m_launched.homeIsOnScreen(); }

    // What the window shows now: read back from the screen on a display, its own picture offscreen.
    QImage shownFrame()
    {
        if (QGuiApplication::platformName() == QLatin1String("xcb") && m_widget.screen())
            return m_widget.screen()->grabWindow(m_widget.winId()).toImage();
        return m_widget.grab().toImage();
    }

    // The join-us page's blue header drawn below the page's title bar, with no overlay over it.
    bool pageContentShown()
    {
        const QImage frame = shownFrame();
        lookAt(frame);
        const double ratio = frame.devicePixelRatio();
        const QColor header = frame.pixelColor(static_cast<int>(700 * ratio), static_cast<int>(100 * ratio));
        return header.blue() > 225 && header.red() < 50 && header.green() > 100 && header.green() < 140;
    }

    // Seconds from the tap to the page's content.
    double timePage()
    {
        const auto start = Clock::now();
        tap(kJoinUsButton);
        if (!waitFor([&] { return pageContentShown(); }))
            return -1;
        return seconds(Clock::now() - start);
    }

    [[nodiscard]] double darkestShare() const { return m_darkest; }

private:
    void lookAt(const QImage& image)
    {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        std::size_t dark = 0;
        for (int y = 0; y < rgb.height(); y += 2) {
            const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); x += 2)
                dark += qGray(line[x]) < 32;
        }
        const double samples = (rgb.width() / 2.0) * (rgb.height() / 2.0);
        if (samples > 0)
            m_darkest = std::max(m_darkest, dark / samples);
    }

    LaunchedApplication& m_launched;
    ShellWidget& m_widget;
    double m_darkest = 0;
};

// Prints "<first page ms> <later page ms> <darkest share>".
int runProbe(int argc, char** argv, double delaySeconds)
{
    ShopServer shop(fs::path(TINGXI_SOURCE_DIR) / "tools" / "shop_server" / "sample");
    if (shop.start() <= 0) {
        std::fprintf(stderr, "FirstWebPageBench: shop stand-in: %s\n", shop.error().c_str());
        return 1;
    }
    Settings::shared().setOverride("shop_base_url", shop.baseURL());

    int status = 1;
    {
        LaunchedApplication launched(argc, argv);
        Probe probe(launched);
        if (probe.waitFor([&] { return probe.homeIsOnScreen(); })) {
            const auto shown = Clock::now();
            probe.waitFor([&] { return seconds(Clock::now() - shown) >= delaySeconds; });
            const double first = probe.timePage();
            probe.tap(kBackButton);
            const bool back = probe.waitFor([&] { return probe.homeIsOnScreen(); });
            const double later = back ? probe.timePage() : -1;
            if (first > 0 && later > 0) {
                std::printf("%.1f %.1f %.4f\n", first * 1000, later * 1000, probe.darkestShare());
                status = 0;
            }
        }
    }
    shop.stop();
    return status;
}

// --- the parent ---

struct Figures {
    double first = 0;
    double later = 0;
    double darkest = 0;
};

// Runs this program again as a probe on the data folder `data`; none when it failed.
std::optional<Figures> startProbe(double delaySeconds, const fs::path& data)
{
    const ProbeResult result
        = runProbeProcess(fs::read_symlink("/proc/self/exe").string(), "--probe=" + std::to_string(delaySeconds), data);
    Figures figures;
    if (!result.ok || std::sscanf(result.output.c_str(), "%lf %lf %lf", &figures.first, &figures.later, &figures.darkest) != 3)
        return std::nullopt;
    return figures;
}

struct Folders {
    fs::path root = fs::temp_directory_path() / ("tingxi-first-page-bench-" + std::to_string(getpid()));
    Folders()
    {
        // A store whose guide was finished on an earlier launch: the home screen is the root.
        UserDefaults store(root / "tingxi" / "UserDefaults.sqlite");
        store.setBool(true, AppDelegate::kEverLaunchedKey);
        store.setBool(false, AppDelegate::kFirstLaunchKey);
        store.synchronize();
    }
    ~Folders() { fs::remove_all(root); }
};

void firstPage(benchmark::State& state, double delaySeconds)
{
    Folders folders;
    double first = 0;
    double later = 0;
    double darkest = 0;
    for (auto _ : state) {
        const auto figures = startProbe(delaySeconds, folders.root);
        if (!figures) {
            state.SkipWithError("a probe failed");
            return;
        }
        state.SetIterationTime(figures->first / 1000);
        first += figures->first;
        later += figures->later;
        darkest = std::max(darkest, figures->darkest);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["reference_ms"] = later / iterations;
    state.counters["ratio"] = later > 0 ? first / later : 0;
    state.counters["darkest_share"] = darkest;
    state.counters["goal_ms"] = kGoalMilliseconds;
}

void firstPageAfterASecond(benchmark::State& state)
{
    firstPage(state, 1.0);
}
BENCHMARK(firstPageAfterASecond)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void firstPageAtOnce(benchmark::State& state)
{
    firstPage(state, 0.0);
}
BENCHMARK(firstPageAtOnce)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LANG", "C.UTF-8", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    if (argc >= 2 && std::string(argv[1]).rfind("--probe=", 0) == 0)
        return runProbe(argc, argv, std::stod(std::string(argv[1]).substr(8)));
    return runBenchmarks(argc, argv);
}
