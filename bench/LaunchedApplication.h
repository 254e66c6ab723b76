#pragma once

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

// The application launched in a probe process as the desktop program launches it: the same
// application object, delegate and window (drawn on the offscreen platform). Gone, it takes the
// views down while Qt still stands, as the program does.
class LaunchedApplication {
public:
    LaunchedApplication(int& argc, char** argv)
        : m_qt(WebView::makeApplication(argc, argv))
    {
        RunLoop::main().adoptCurrentThread();
        Application::shared().setDelegate(m_delegate);
        Application::shared().finishLaunching();
        m_widget = std::make_unique<ShellWidget>();
        DesktopShell::setUpWindow(*m_widget);
        m_widget->show();
        m_widget->pump();
    }
    ~LaunchedApplication()
    {
        m_widget.reset();
        RunLoop::main().reset();
        Application::shared().setDelegate(nullptr);
    }
    LaunchedApplication(const LaunchedApplication&) = delete;
    LaunchedApplication& operator=(const LaunchedApplication&) = delete;

    [[nodiscard]] AppDelegate& delegate() { return *m_delegate; }
    [[nodiscard]] ShellWidget& widget() { return *m_widget; }

    // The home screen on screen, the splash's presentation and any push over.
    [[nodiscard]] bool homeIsOnScreen() const
    {
        auto splash = m_delegate->window()->rootViewController();
        auto nav = m_delegate->nav();
        return splash && nav && splash->presentedViewController() == nav && !nav->view()->isAnimating()
            && nav->viewControllers().size() == 1;
    }

    // Runs Qt's loop, looking every 2 ms, until `reached` holds; then draws the window's frame
    // and answers true. False after `timeoutMilliseconds`.
    bool runUntil(const std::function<bool()>& reached, int timeoutMilliseconds = 20000)
    {
        bool done = false;
        const auto finish = [&] {
            m_widget->renderFrame();
            m_widget->repaint();
            done = true;
            m_qt->quit();
        };
        if (reached()) {
            finish();
            return true;
        }
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            m_widget->pump();
            if (!done && reached())
                finish();
        });
        poll.start(2);
        QTimer::singleShot(timeoutMilliseconds, [&] { m_qt->quit(); });
        m_qt->exec();
        return done;
    }

private:
    std::unique_ptr<QApplication> m_qt;
    std::shared_ptr<AppDelegate> m_delegate = std::make_shared<AppDelegate>();
    std::unique_ptr<ShellWidget> m_widget;
};
