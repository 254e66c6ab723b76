#include "platform/packages/WebView.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/WebEngineErrors.h"
#include "platform/packages/WebEngineModule.h"
#include "platform/packages/WebEnginePage.h"
#include "platform/packages/WebEnginePump.h"
#include "platform/ui/LayoutLoader.h"

namespace {

// Pictures of the page are taken this often while it loads or settles.
constexpr int kSnapshotMilliseconds = 100;
// After a load, a scroll or a zoom the page keeps painting for a while; pictures follow it.
constexpr double kSettleSeconds = 1.0;
// How long after the engine's module is in the engine is started, for the frame drawn meanwhile.
constexpr double kEngineStartDelaySeconds = 0.1;
// The engine's zoom range.
constexpr double kMinimumZoom = 0.25;
constexpr double kMaximumZoom = 5.0;

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

URLError errorFromEngine(const WebEngineLoadReport& report)
{
    return WebEngineErrors::fromEngine(report.errorCode, report.certificateError, report.errorText);
}

Picture pictureFromImage(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    PixelBuffer pixels(rgba.width(), rgba.height());
    const std::size_t rowBytes = static_cast<std::size_t>(rgba.width()) * 4;
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(pixels.rgba.data() + static_cast<std::size_t>(y) * rowBytes, rgba.constScanLine(y), rowBytes);
    return Picture::fromPixels(pixels, image.devicePixelRatio());
}

// Paints `widget` and the widgets inside it, masks left aside: a desktop host masks off the page's
// widgets (each of them, as the page draws through child widgets of its own) where views in front
// cover them, and the window draws those places from this picture.
void paintUnmasked(QWidget& widget, QPainter& painter, QPoint offset)
{
    widget.render(&painter, offset, QRegion(), QWidget::DrawWindowBackground | QWidget::IgnoreMask);
    for (QObject* child : widget.children()) {
        auto* inner = qobject_cast<QWidget*>(child);
        if (inner && !inner->isWindow() && inner->isVisibleTo(&widget))
            paintUnmasked(*inner, painter, offset + inner->pos());
    }
}

// A picture of all of the page's widget.
QImage wholePicture(QWidget& widget)
{
    const qreal ratio = widget.devicePixelRatioF();
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintUnmasked(widget, painter, QPoint());
    painter.end();
    return image;
}

// Measures the width the page wants, in page pixels: the viewport tag's width when it names one
// (-1 for "device-width": the page fits any width), else the laid-out content's width.
const char* const kContentWidthScript = R"JS(
(function () {
  var meta = document.querySelector('meta[name="viewport"]');
  if (meta) {
    var match = /(?:^|[,;\s])width\s*=\s*([0-9.]+|device-width)/i.exec(meta.getAttribute('content') || '');
    if (match) return match[1].toLowerCase() === 'device-width' ? -1 : parseFloat(match[1]);
  }
  var root = document.documentElement;
  var body = document.body;
  return Math.max(root ? root.scrollWidth : 0, body ? body.scrollWidth : 0);
})()
)JS";

// Names the script that gives every new document the content inset's room.
constexpr const char* kInsetScriptName = "content-inset";

// Gives the document room of `top` and `bottom` CSS pixels before and after its content: blocks
// before and after the root element's own content, from a style sheet adopted by the document.
// It runs in the application's isolated world, so the page's scripts neither find the sheet in the
// tree nor reach it by name; run again on the same document it changes the room, and a document
// without room gets no sheet at all.
std::string insetScript(double top, double bottom)
{
    return QStringLiteral(R"JS(
(function (top, bottom) {
  var sheet = window.contentInsetSheet;
  if (!sheet) {
    if (!(top > 0) && !(bottom > 0)) return;
    sheet = new CSSStyleSheet();
    window.contentInsetSheet = sheet;
    document.adoptedStyleSheets = document.adoptedStyleSheets.concat([sheet]);
  }
  var room = function (where, height) {
    return height > 0 ? 'html::' + where + '{content:"" !important;display:block !important;height:' + height + 'px !important}' : '';
  };
  sheet.replaceSync(room('before', top) + room('after', bottom));
})(%1, %2)
)JS")
        .arg(top, 0, 'g', 12)
        .arg(bottom, 0, 'g', 12)
        .toStdString();
}

} // namespace

struct WebView::Impl {
    // Engine callbacks hold it weakly: gone means the view is being destroyed.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    std::unique_ptr<WebEnginePage> page;
    // The page's widget, owned by `page`.
    QWidget* widget = nullptr;
    QTimer snapshotTimer;
    QTimer timeoutTimer;
    bool loading = false;
    // Pending script results; the engine is driven until they are in.
    int pendingScripts = 0;
    double settleUntil = 0;
    std::optional<URL> url;
    std::optional<Picture> snapshot;
    QImage snapshotImage;
    // The page width the fitted zoom is based on: page pixels, -1 for a page that fits any width.
    double contentWidth = 0;
    // Counts loads, so that a measurement of an earlier page is not taken for the current one.
    unsigned loadNumber = 0;

    [[nodiscard]] bool isActive() const
    {
        return loading || pendingScripts > 0 || snapshotTimer.isActive();
    }
};

namespace {

std::vector<WebView*>& liveViews()
{
    static std::vector<WebView*> views;
    return views;
}

} // namespace

bool WebView::isEngineActive() const
{
    return m_impl && m_impl->isActive();
}

bool WebView::anyEngineActive()
{
    return std::any_of(liveViews().begin(), liveViews().end(), [](WebView* view) { return view->isEngineActive(); });
}

void WebView::schedulePump()
{
    WebEnginePump::schedule(&WebView::anyEngineActive);
}

WebView::WebView(Rect frame)
    : View(frame)
{
    liveViews().push_back(this);
}

WebView::~WebView()
{
    std::erase(liveViews(), this);
    if (m_impl && m_impl->page) {
        // Nothing the engine says while it shuts down may reach this half-destroyed view.
        m_impl->alive.reset();
        m_impl->page->setHandlers({});
        m_impl->snapshotTimer.disconnect();
        m_impl->timeoutTimer.disconnect();
        m_impl->widget = nullptr;
        m_impl->page.reset();
    }
}

std::shared_ptr<WebView> WebView::create(Rect frame)
{
    return std::make_shared<WebView>(frame);
}

const std::vector<WebView*>& WebView::liveWebViews()
{
    return liveViews();
}

std::unique_ptr<QApplication> WebView::makeApplication(int& argc, char** argv)
{
    // The engine shares its GL context with the widgets; this must be set before the application
    // object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return std::make_unique<QApplication>(argc, argv);
}

bool WebView::runtimeAvailable()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void WebView::registerLayoutKind(LayoutLoader& loader)
{
    loader.registerKind("WebView", [](const Json& node) {
        auto view = WebView::create();
        if (node.is_object() && node.contains("scalesPageToFit") && node["scalesPageToFit"].is_boolean())
            view->setScalesPageToFit(node["scalesPageToFit"].get<bool>());
        return std::static_pointer_cast<View>(view);
    });
}

bool WebView::prepareEngine()
{
    if (!runtimeAvailable())
        return false;
    WebEngineModule::shared().prepare([] {
        // A moment later, so that the frame the caller's screen is showing reaches the window
        // before the engine holds the main thread.
        Dispatch::afterOnMain(kEngineStartDelaySeconds, [] {
            if (WebEngine* engine = WebEngineModule::shared().engine())
                engine->startProfile();
        });
    });
    return true;
}

void WebView::preloadEngine()
{
    if (runtimeAvailable())
        WebEngineModule::shared().prepare();
}

bool WebView::ensureEngine()
{
    if (m_impl)
        return m_impl->page != nullptr;
    m_impl = std::make_unique<Impl>();
    if (!runtimeAvailable()) {
        static bool reported = false;
        if (!reported) {
            reported = true;
            Log::write("WebView: no widgets application object made by WebView::makeApplication(); "
                       "web views cannot load in this process");
        }
        return false;
    }
    WebEngine* engine = WebEngineModule::shared().engine();
    if (!engine)
        return false;

    Impl& impl = *m_impl;
    impl.page = engine->makePage();
    impl.widget = impl.page->widget();
    QWidget* widget = impl.widget;
    sizeWidgetToPage();
    widget->show();
    applyInsetToPage();

    impl.snapshotTimer.setInterval(kSnapshotMilliseconds);
    QObject::connect(&impl.snapshotTimer, &QTimer::timeout, widget, [this] {
        // Through the main run loop, after whose tasks the desktop window draws what changed: the
        // page may have moved by itself (the customer scrolled the live page), which tells the
        // window nothing, while its picture shows under the bars lying over it.
        RunLoop::main().post([weakSelf = weakFromThis<WebView>()] {
            if (auto self = weakSelf.lock())
                self->refreshSnapshot();
        });
        if (!m_impl->loading && steadySeconds() > m_impl->settleUntil)
            m_impl->snapshotTimer.stop();
    });
    impl.timeoutTimer.setSingleShot(true);
    QObject::connect(&impl.timeoutTimer, &QTimer::timeout, widget, [this] {
        if (!m_impl->loading)
            return;
        m_impl->loading = false;
        m_impl->page->stop();
        reportFailure(WebEngineErrors::timedOut());
    });

    WebEnginePage::Handlers handlers;
    handlers.loadingChanged = [this](const WebEngineLoadReport& report) {
        using Status = WebEngineLoadReport::Status;
        Impl& state = *m_impl;
        switch (report.status) {
        case Status::Started:
            // A load the page began itself (a link, a form): it reports like one asked for.
            if (!state.loading) {
                state.loading = true;
                reportStart();
            }
            startSettling();
            return;
        case Status::Succeeded:
            break;
        case Status::Stopped:
            // Stops come from stopLoading() or a newer load, which report for themselves.
            return;
        case Status::Failed:
            if (WebEngineErrors::isAbort(report.errorCode))
                return;
            break;
        }
        if (!state.loading)
            return;
        state.loading = false;
        state.timeoutTimer.stop();
        startSettling();
        // A server that answered, whatever the status, gave a page.
        if (report.status == Status::Succeeded || report.httpStatus) {
            fitPageWidth();
            reportFinish();
        } else {
            reportFailure(errorFromEngine(report));
        }
    };
    handlers.urlChanged = [this](const std::string& changed) {
        if (auto parsed = URL::fromString(changed))
            m_impl->url = std::move(parsed);
    };
    handlers.scrollPositionChanged = [this] { startSettling(); };
    impl.page->setHandlers(std::move(handlers));
    return true;
}

void WebView::startSettling()
{
    if (!m_impl || !m_impl->page)
        return;
    m_impl->settleUntil = steadySeconds() + kSettleSeconds;
    if (!m_impl->snapshotTimer.isActive())
        m_impl->snapshotTimer.start();
    schedulePump();
}

void WebView::post(std::function<void(WebView&, WebViewDelegate&)> report)
{
    std::weak_ptr<WebView> weakSelf = weakFromThis<WebView>();
    RunLoop::main().post([weakSelf, report = std::move(report)] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (auto delegate = self->m_delegate.lock())
            report(*self, *delegate);
    });
}

void WebView::reportStart()
{
    post([](WebView& view, WebViewDelegate& delegate) { delegate.webViewDidStartLoad(view); });
}

void WebView::reportFinish()
{
    post([](WebView& view, WebViewDelegate& delegate) { delegate.webViewDidFinishLoad(view); });
}

void WebView::reportFailure(URLError error)
{
    post([error = std::move(error)](WebView& view, WebViewDelegate& delegate) {
        delegate.webViewDidFailLoadWithError(view, error);
    });
}

bool WebView::beginLoad(const std::optional<URL>& url)
{
    if (!ensureEngine()) {
        reportFailure(WebEngineErrors::engineUnavailable());
        return false;
    }
    Impl& impl = *m_impl;
    if (impl.loading) {
        impl.loading = false;
        reportFailure(WebEngineErrors::cancelled());
    }
    impl.url = url;
    impl.loading = true;
    impl.contentWidth = 0;
    ++impl.loadNumber;
    // Each page is measured at zoom 1 before it is fitted.
    setPageZoom(1.0);
    reportStart();
    return true;
}

void WebView::loadRequest(const URLRequest& request)
{
    if (!request.url())
        return;
    if (!beginLoad(request.url()))
        return;
    Impl& impl = *m_impl;
    const auto& fields = request.headerFields();
    const std::vector<std::pair<std::string, std::string>> headers(fields.begin(), fields.end());
    impl.page->load(request.url()->absoluteString(), request.method() == "POST", headers, request.body());
    if (request.timeout() > 0)
        impl.timeoutTimer.start(static_cast<int>(std::min(request.timeout() * 1000.0, 2.0e9)));
    startSettling();
}

void WebView::loadHTMLString(const std::string& html, const std::optional<URL>& baseURL)
{
    if (!beginLoad(baseURL))
        return;
    m_impl->page->loadHTML(html, baseURL ? baseURL->absoluteString() : std::string());
    startSettling();
}

void WebView::stopLoading()
{
    if (!m_impl || !m_impl->page || !m_impl->loading)
        return;
    m_impl->loading = false;
    m_impl->timeoutTimer.stop();
    m_impl->page->stop();
    reportFailure(WebEngineErrors::cancelled());
}

void WebView::reload()
{
    if (!m_impl || !m_impl->page || !m_impl->url)
        return;
    loadRequest(URLRequest(m_impl->url));
}

bool WebView::isLoading() const
{
    return m_impl && m_impl->loading;
}

std::optional<URL> WebView::currentURL() const
{
    return m_impl ? m_impl->url : std::nullopt;
}

std::string WebView::title() const
{
    if (!m_impl || !m_impl->page)
        return {};
    return m_impl->page->title();
}

void WebView::setScalesPageToFit(bool scales)
{
    if (m_scalesPageToFit == scales)
        return;
    m_scalesPageToFit = scales;
    if (!m_impl || !m_impl->page)
        return;
    if (!scales)
        setPageZoom(1.0);
    else if (!m_impl->loading)
        fitPageWidth();
}

double WebView::pageZoom() const
{
    return m_impl && m_impl->page ? m_impl->page->zoomFactor() : 1.0;
}

void WebView::fitPageWidth()
{
    if (!m_scalesPageToFit || !m_impl || !m_impl->page)
        return;
    auto apply = [this] {
        Impl& impl = *m_impl;
        const double viewWidth = pageRect().width();
        double zoom = 1.0;
        if (impl.contentWidth > 0 && viewWidth > 0)
            zoom = std::clamp(viewWidth / impl.contentWidth, kMinimumZoom, kMaximumZoom);
        if (std::fabs(impl.page->zoomFactor() - zoom) > 1e-6)
            setPageZoom(zoom);
    };
    if (m_impl->contentWidth != 0) {
        apply();
        return;
    }
    // The page is measured once, at the zoom it was loaded at (1).
    ++m_impl->pendingScripts;
    schedulePump();
    m_impl->page->runScript(kContentWidthScript, WebEnginePage::ScriptWorld::Page,
        [this, apply, guard = std::weak_ptr<int>(m_impl->alive), loadNumber = m_impl->loadNumber](
            const WebEngineScriptResult& result) {
            if (guard.expired())
                return;
            --m_impl->pendingScripts;
            // A newer page has begun loading since: it is measured when it is fitted.
            if (loadNumber != m_impl->loadNumber)
                return;
            // A page that fits any width, or one that measured nothing, keeps zoom 1.
            m_impl->contentWidth = result.number && *result.number > 0 ? *result.number : -1;
            apply();
        });
}

void WebView::evaluateScript(const std::string& script, std::function<void(std::string result)> completion)
{
    if (!ensureEngine()) {
        if (completion)
            RunLoop::main().post([completion = std::move(completion)] { completion({}); });
        return;
    }
    ++m_impl->pendingScripts;
    schedulePump();
    std::weak_ptr<WebView> weakSelf = weakFromThis<WebView>();
    m_impl->page->runScript(script, WebEnginePage::ScriptWorld::Page,
        [this, weakSelf, completion = std::move(completion), guard = std::weak_ptr<int>(m_impl->alive)](
            const WebEngineScriptResult& result) {
            if (guard.expired())
                return;
            --m_impl->pendingScripts;
            // Scripts usually change what the page shows.
            startSettling();
            if (!completion)
                return;
            RunLoop::main().post([weakSelf, completion, text = result.text] {
                if (weakSelf.lock())
                    completion(text);
            });
        });
}

Point WebView::scrollOffset() const
{
    if (!m_impl || !m_impl->page)
        return {};
    const auto [x, y] = m_impl->page->scrollPosition();
    return Point { x, y };
}

void WebView::scrollBy(double dx, double dy)
{
    if (!ensureEngine())
        return;
    evaluateScript("window.scrollBy(" + std::to_string(dx) + ", " + std::to_string(dy) + ")");
}

void WebView::refreshSnapshot()
{
    if (!m_impl || !m_impl->widget)
        return;
    const QImage image = wholePicture(*m_impl->widget);
    if (image.isNull() || image == m_impl->snapshotImage)
        return;
    m_impl->snapshotImage = image;
    m_impl->snapshot = pictureFromImage(image);
    setNeedsDisplay();
}

void WebView::drawContent(Canvas& canvas)
{
    if (!m_impl || !m_impl->page)
        return;
    // White, as the engine paints under every page, until its first picture: the page's place
    // never shows what lies behind the view, nor a dark frame while the engine starts.
    if (!m_impl->snapshot) {
        canvas.fillRect(pageRect(), Color::whiteColor());
        return;
    }
    canvas.drawPicture(*m_impl->snapshot, pageRect());
}

bool WebView::hasDrawnPage() const
{
    return m_impl && m_impl->snapshot;
}

Rect WebView::pageRect() const
{
    const Rect area = bounds();
    const double width = std::max(0.0, area.width() - m_contentInset.left - m_contentInset.right);
    return Rect::make(area.minX() + m_contentInset.left, area.minY(), width, area.height());
}

void WebView::setContentInset(EdgeInsets inset)
{
    if (inset == m_contentInset)
        return;
    m_contentInset = inset;
    setNeedsDisplay();
    setNeedsLayout();
    if (m_impl && m_impl->page)
        applyInsetToPage();
}

void WebView::setPageZoom(double zoom)
{
    m_impl->page->setZoomFactor(zoom);
    // The room is in page pixels, which the zoom scales; applying it also lets the picture settle.
    applyInsetToPage();
}

void WebView::applyInsetToPage()
{
    WebEnginePage& page = *m_impl->page;
    const double zoom = page.zoomFactor();
    const std::string source = insetScript(m_contentInset.top / zoom, m_contentInset.bottom / zoom);
    // Made with each document, before its own content and scripts, so that a new page (a link
    // followed, a reload) shows its start below the bars from its first picture on.
    const bool room = m_contentInset.top > 0 || m_contentInset.bottom > 0;
    page.setDocumentCreationScript(kInsetScriptName, room ? std::optional<std::string>(source) : std::nullopt);
    page.runScript(source, WebEnginePage::ScriptWorld::Application, {});
    startSettling();
}

bool WebView::sizeWidgetToPage()
{
    const Size size = pageRect().size;
    const QSize wanted(std::max(1, static_cast<int>(std::lround(size.width))), std::max(1, static_cast<int>(std::lround(size.height))));
    if (m_impl->widget->size() == wanted)
        return false;
    m_impl->widget->resize(wanted);
    return true;
}

void WebView::layoutSubviews()
{
    View::layoutSubviews();
    if (!m_impl || !m_impl->page || !sizeWidgetToPage())
        return;
    if (!m_impl->loading)
        fitPageWidth();
    startSettling();
}

QWidget* WebView::nativeWidget() const
{
    return m_impl ? m_impl->widget : nullptr;
}
