#include "platform/webengine/QtWebEngine.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QWebEngineProfile>
#include <QWidget>

#include "platform/webengine/QtWebEnginePage.h"

namespace {

// The spare page's size: the window's width under a bar, which most pages have.
constexpr int kSparePageWidth = 768;
constexpr int kSparePageHeight = 960;

} // namespace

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
    // Added after the engine's own clean-up, so it runs before it as the application object goes.
    qAddPostRoutine([] { static_cast<QtWebEngine*>(tingxiWebEngine())->dropSpare(); });
    m_spare = std::make_unique<QtWebEnginePage>();
    // Shown off screen once, so that its scene is made now rather than under the first page.
    m_spare->widget()->resize(kSparePageWidth, kSparePageHeight);
    m_spare->widget()->show();
}

std::unique_ptr<WebEnginePage> QtWebEngine::makePage()
{
    if (!m_started)
        startProfile();
    if (m_spare)
        return std::move(m_spare);
    return std::make_unique<QtWebEnginePage>();
}

// The one symbol the module exports.
extern "C" __attribute__((visibility("default"))) WebEngine* tingxiWebEngine()
{
    static QtWebEngine engine;
    return &engine;
}
