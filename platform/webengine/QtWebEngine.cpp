#include "platform/webengine/QtWebEngine.h"

#include <QLoggingCategory>
#include <QQuickWindow>
#include <QWebEngineProfile>

#include "platform/webengine/QtWebEnginePage.h"

QtWebEngine::QtWebEngine()
{
    // Before the engine makes its first scene: the engine then turns its own GPU use off as well.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // The engine describes its graphics set-up and command line at start; nothing there is news.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

void QtWebEngine::startProfile()
{
    if (m_started)
        return;
    m_started = true;
    // Asking for the default profile starts the engine: its threads, its helper processes.
    static_cast<void>(QWebEngineProfile::defaultProfile());
}

std::unique_ptr<WebEnginePage> QtWebEngine::makePage()
{
    startProfile();
    return std::make_unique<QtWebEnginePage>();
}

// The one symbol the module exports.
extern "C" __attribute__((visibility("default"))) WebEngine* tingxiWebEngine()
{
    static QtWebEngine engine;
    return &engine;
}
