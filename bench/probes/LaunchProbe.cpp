// The application's start as the desktop program makes it (the same libraries, the same launch,
// the same window), ending at the moment a benchmark looks for:
//   LaunchProbe splash   the splash's first frame drawn
//   LaunchProbe home     the home screen drawn, the splash's presentation over
// It draws on the offscreen platform and exits with 0, or with 1 when that moment did not come.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include <QApplication>
#include <QTimer>

#include "app/AppDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/packages/WebView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/DesktopShell.h"
#include "shell/ShellWidget.h"

namespace {

// The longest the probe waits for its moment.
constexpr int kTimeoutMilliseconds = 20000;

bool homeIsOnScreen(AppDelegate& delegate)
{
    auto splash = delegate.window()->rootViewController();
    auto nav = delegate.nav();
    return splash && nav && splash->presentedViewController() == nav && !nav->view()->isAnimating();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || (std::strcmp(argv[1], "splash") != 0 && std::strcmp(argv[1], "home") != 0))
        return 2;
    const bool toHome = std::strcmp(argv[1], "home") == 0;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LANG", "C.UTF-8", 0);

    const std::unique_ptr<QApplication> qt = WebView::makeApplication(argc, argv);
    RunLoop::main().adoptCurrentThread();
    auto delegate = std::make_shared<AppDelegate>();
    Application::shared().setDelegate(delegate);
    Application::shared().finishLaunching();
    int status = 1;
    {
        ShellWidget widget;
        DesktopShell::setUpWindow(widget);
        widget.show();
        widget.pump();
        const std::function<bool()> reached = [&] { return !toHome || homeIsOnScreen(*delegate); };
        const auto finish = [&] {
            widget.renderFrame();
            widget.repaint();
            status = 0;
            qt->quit();
        };
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            widget.pump();
            if (reached())
                finish();
        });
        if (reached()) {
            finish();
        } else {
            poll.start(2);
            QTimer::singleShot(kTimeoutMilliseconds, [&] { qt->quit(); });
            qt->exec();
        }
    }
    RunLoop::main().reset();
    Application::shared().setDelegate(nullptr);
    return status;
}
