/*
 * Wraps a Qt web view behind the engine page interface. The view is kept off screen until a window
 * hosts it. The view's load, URL and scroll signals are forwarded to a shared Handlers object that
 * can be replaced at any time. Script results come back as a QVariant and are turned into text
 * and, where possible, a number. The destructor detaches everything before the view goes, so that
 * no signal or late script result reaches the handlers while the page is being destroyed.
 */
#include "platform/webengine/QtWebEnginePage.h"

#include <cmath>

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

QUrl qUrl(const std::string& encoded)
{
    // The string is taken as already percent-encoded and is not encoded again.
    return QUrl::fromEncoded(QByteArray::fromStdString(encoded));
}

WebEngineLoadReport::Status statusOf(QWebEngineLoadingInfo::LoadStatus status)
{
    switch (status) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        return WebEngineLoadReport::Status::Started;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        return WebEngineLoadReport::Status::Succeeded;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        return WebEngineLoadReport::Status::Stopped;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // Any status not listed above also maps to Failed.
        break;
    }
    return WebEngineLoadReport::Status::Failed;
}

WebEngineScriptResult scriptResult(const QVariant& value)
{
    WebEngineScriptResult result;
    // A missing or null result gives a default-constructed result.
    if (!value.isValid() || value.isNull())
        return result;
    switch (value.typeId()) {
    case QMetaType::Bool:
        result.text = value.toBool() ? "true" : "false";
        break;
    case QMetaType::Double: {
        const double number = value.toDouble();
        result.number = number;
        // Whole numbers below 1e15 print without a fraction, so 3.0 gives "3". Others use 17
        // significant digits, so 0.1 gives "0.10000000000000001".
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
            result.text = std::to_string(static_cast<long long>(number));
        else
            result.text = QString::number(number, 'g', 17).toStdString();
        break;
    }
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
        // Arrays and objects come back as compact JSON text.
        result.text = QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact).toStdString();
        break;
    default:
        result.text = value.toString().toStdString();
        bool ok = false;
        // Other values keep their text, and also get a number when they convert, so "42" gives 42.
        if (const double number = value.toDouble(&ok); ok)
            result.number = number;
        break;
    }
    return result;
}

} // namespace

QtWebEnginePage::QtWebEnginePage() : m_view(std::make_unique<QWebEngineView>())
{
    // Kept off screen until a desktop window hosts it; it still lays out and paints the page.
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    QWebEngineSettings* settings = m_view->page()->settings();
    // The engine's own error page is turned off, so a failed load shows up only through
    // loadingChanged.
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // Like the tablet's, the page takes the view's whole width and height: bars beside or below it
    // would narrow what a page is fitted to and cover the end of a page scrolled to its bottom.
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    m_view->page()->setBackgroundColor(Qt::white);

    QWebEnginePage* page = m_view->page();
    // The view is the connection's context, so these lambdas stop when the view is destroyed.
    QObject::connect(page, &QWebEnginePage::loadingChanged, m_view.get(), [this](const QWebEngineLoadingInfo& info) {
        if (!m_handlers->loadingChanged)
            return;
        WebEngineLoadReport report;
        report.status = statusOf(info.status());
        report.errorCode = info.errorCode();
        report.certificateError = info.errorDomain() == QWebEngineLoadingInfo::CertificateErrorDomain;
        // This flag tells the handler that errorCode holds an HTTP status code rather than a
        // network error.
        report.httpStatus = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain;
        report.errorText = info.errorString().toStdString();
        m_handlers->loadingChanged(report);
    });
    QObject::connect(page, &QWebEnginePage::urlChanged, m_view.get(), [this](const QUrl& url) {
        if (m_handlers->urlChanged)
            m_handlers->urlChanged(url.toString(QUrl::FullyEncoded).toStdString());
    });
    QObject::connect(page, &QWebEnginePage::scrollPositionChanged, m_view.get(), [this](const QPointF&) {
        if (m_handlers->scrollPositionChanged)
            m_handlers->scrollPositionChanged();
    });
}

QtWebEnginePage::~QtWebEnginePage()
{
    // Nothing the engine says while it shuts down may reach the web view.
    m_handlers.reset();
    // Disconnecting is needed here because the connected lambdas would otherwise dereference the
    // now-null m_handlers.
    m_view->page()->disconnect();
    // Without the application object Qt can no longer take a widget down: leave it to the exit.
    if (!QCoreApplication::instance())
        static_cast<void>(m_view.release());
}

QWidget* QtWebEnginePage::widget()
{
    return m_view.get();
}

void QtWebEnginePage::setHandlers(Handlers handlers)
{
    *m_handlers = std::move(handlers);
}

void QtWebEnginePage::load(const std::string& encodedURL, bool post,
    const std::vector<std::pair<std::string, std::string>>& headers, const std::optional<std::string>& body)
{
    QWebEngineHttpRequest request(qUrl(encodedURL));
    // The method follows `post` alone, and the body is attached only when one is given.
    request.setMethod(post ? QWebEngineHttpRequest::Post : QWebEngineHttpRequest::Get);
    for (const auto& [name, value] : headers)
        request.setHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    if (body)
        request.setPostData(QByteArray::fromStdString(*body));
    m_view->page()->load(request);
}

void QtWebEnginePage::loadHTML(const std::string& html, const std::string& encodedBaseURL)
{
    // An empty base URL is passed as an empty QUrl.
    m_view->page()->setHtml(QString::fromStdString(html), encodedBaseURL.empty() ? QUrl() : qUrl(encodedBaseURL));
}

void QtWebEnginePage::stop()
{
    m_view->page()->triggerAction(QWebEnginePage::Stop);
}

std::string QtWebEnginePage::title() const
{
    return m_view->page()->title().toStdString();
}

double QtWebEnginePage::zoomFactor() const
{
    return m_view->page()->zoomFactor();
}

void QtWebEnginePage::setZoomFactor(double zoom)
{
    m_view->page()->setZoomFactor(zoom);
}

std::pair<double, double> QtWebEnginePage::scrollPosition() const
{
    const QPointF position = m_view->page()->scrollPosition();
    return { position.x(), position.y() };
}

void QtWebEnginePage::runScript(const std::string& script, ScriptWorld world,
    std::function<void(const WebEngineScriptResult&)> done)
{
    const quint32 worldId = world == ScriptWorld::Application ? QWebEngineScript::ApplicationWorld : QWebEngineScript::MainWorld;
    if (!done) {
        // With no callback the script runs without waiting for a result.
        m_view->page()->runJavaScript(QString::fromStdString(script), worldId);
        return;
    }
    m_view->page()->runJavaScript(QString::fromStdString(script), worldId,
        [guard = std::weak_ptr<Handlers>(m_handlers), done = std::move(done)](const QVariant& value) {
            // A result that arrives after the page has been destroyed is dropped.
            if (!guard.expired())
                done(scriptResult(value));
        });
}

void QtWebEnginePage::setDocumentCreationScript(const std::string& name, const std::optional<std::string>& source)
{
    QWebEngineScriptCollection& scripts = m_view->page()->scripts();
    // Every script with this name is removed first, so a nullopt source simply removes it.
    for (const QWebEngineScript& old : scripts.find(QString::fromStdString(name)))
        scripts.remove(old);
    if (!source)
        return;
    QWebEngineScript script;
    script.setName(QString::fromStdString(name));
    script.setSourceCode(QString::fromStdString(*source));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The script runs in the application world at document creation, in the main frame only.
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    scripts.insert(script);
}
