#include "shell/DesktopShell.h"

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
#include "platform/ui/Window.h"
#include "shell/RunLoopSourceNotifiers.h"
#include "shell/ShellWidget.h"

namespace {
// Passes of the run loop a screenshot allows the start-up before it draws.
constexpr int kSettlePasses = 100;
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
    for (int pass = 0; pass < kSettlePasses && RunLoop::main().runPending(); ++pass) { }
    auto window = Application::shared().keyWindow();
    if (!window)
        return false;
    const std::string png = Renderer::renderWindow(*window, 1).encodePNG();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(png.data(), static_cast<std::streamsize>(png.size()));
    return file.good() && !png.empty();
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
        widget.setWindowTitle(QString::fromUtf8("汀溪眼镜"));
        widget.show();
        widget.pump();
        status = qtApplication->exec();
    }
    // The views (web pages among them) must go while Qt still stands, not at exit.
    RunLoop::main().reset();
    application.setDelegate(nullptr);
    return status;
}
