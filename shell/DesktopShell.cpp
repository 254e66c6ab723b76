#include "shell/DesktopShell.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include <QApplication>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/packages/WebView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "shell/RunLoopSourceNotifiers.h"
#include "shell/ShellWidget.h"

namespace {
// The longest a screenshot waits for the start-up to settle: the splash's timer, its spinner and
// the presentation that follows all end well within it.
constexpr double kSettleSeconds = 5;

// Turns the run loop until nothing is queued and no timer is left, or the time is up.
void settle()
{
    RunLoop& loop = RunLoop::main();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kSettleSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (loop.runPending())
            continue;
        const double wait = loop.secondsUntilNextTimer();
        if (wait < 0)
            return;
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        loop.runFor(std::min(wait, left));
    }
}
}

DesktopShell::Options DesktopShell::parseArguments(int argc, char** argv)
{
    Options options;
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--screenshot") == 0 && index + 1 < argc)
            options.screenshotPath = argv[++index];
    }
    return options;
}

bool DesktopShell::writeScreenshot(const std::string& path)
{
    settle();
    auto window = Application::shared().keyWindow();
    if (!window)
        return false;
    const std::string png = Renderer::renderWindow(*window, Screen::mainScreen().scale()).encodePNG();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(png.data(), static_cast<std::streamsize>(png.size()));
    return file.good() && !png.empty();
}

void DesktopShell::setUpWindow(ShellWidget& widget)
{
    widget.setWindowTitle(QString::fromUtf8("汀溪眼镜"));
    // The browser engine's libraries load on a worker thread once the splash shows, ready for the
    // home screen to start the engine (MainViewController).
    widget.setFirstFrameHandler([] { WebView::preloadEngine(); });
}

int DesktopShell::run(int argc, char** argv, std::shared_ptr<ApplicationDelegate> delegate)
{
    const Options options = parseArguments(argc, argv);
    // A screenshot needs no display.
    if (options.screenshotPath)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("LANG"))
        setenv("LANG", "C.UTF-8", 1);

    // Made the way web views' browser engine needs it; it outlives every view (see the end).
    const std::unique_ptr<QApplication> qtApplication = WebView::makeApplication(argc, argv);
    RunLoop::main().adoptCurrentThread();

    Application& application = Application::shared();
    application.setDelegate(std::move(delegate));
    application.finishLaunching();

    int status = 0;
    if (options.screenshotPath) {
        if (!writeScreenshot(*options.screenshotPath)) {
            Log::write("tingxi: could not write the screenshot to " + *options.screenshotPath);
            status = 1;
        }
    } else {
        const RunLoopSourceNotifiers sourceNotifiers;
        ShellWidget widget;
        setUpWindow(widget);
        widget.show();
        widget.pump();
        status = qtApplication->exec();
    }
    // The views (web pages among them) must go while Qt still stands, not at exit.
    RunLoop::main().reset();
    application.setDelegate(nullptr);
    return status;
}
