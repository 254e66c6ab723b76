#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/packages/WebEngineErrors.h"
#include "platform/packages/WebViewDelegate.h"
#include "platform/ui/ContentInsetting.h"
#include "platform/ui/View.h"

class LayoutLoader;
class QApplication;
class QWidget;

// A view that shows a web page, loaded and run by a real browser engine (pages' scripts run).
//
// The engine needs the widgets flavour of the Qt application, made with context sharing turned
// on: a program (or test program) that uses web views makes its application object with
// makeApplication() before anything else makes one, and keeps it while web views exist. Without
// it, loads fail with WebEngineErrors::kEngineUnavailable and a logged reason instead of crashing.
//
// The engine is not linked into the program: its module (WebEngineModule) is loaded by the first
// web view that needs it, or earlier by prepareEngine(), which also starts the engine. Until the
// engine has drawn a page, the page's area is white.
//
// The page lives in an offscreen browser widget of the page area's size: drawContent() draws its
// latest picture, refreshed when a load finishes and now and then while loading or scrolling. The
// desktop shell shows the live widget instead, placed over the page area (see WebViewHost).
//
// The content inset's top and bottom are room inside the page, before and after the document's
// content: bars lying over the view's top (a navigation controller sets the inset to their height)
// leave the start of the page, the site's own header, in sight at first, and the page scrolls on
// under them. The room is a spacer before and after the document's root content, so the page's
// own styles and elements stay as they are; elements placed absolutely from the page's top, or
// fixed to the viewport, still lie under the bars. The left and right insets narrow the page area.
class WebView : public View, public ContentInsetting {
public:
    explicit WebView(Rect frame = {});
    ~WebView() override;

    static std::shared_ptr<WebView> create(Rect frame = {});

    // Makes the application object the engine needs, owned by the caller (main() of a program or
    // of a test program). Call it before anything else makes one; `argc` and `argv` must outlive it.
    [[nodiscard]] static std::unique_ptr<QApplication> makeApplication(int& argc, char** argv);
    // Whether web views can load in this process.
    [[nodiscard]] static bool runtimeAvailable();
    // Readies the engine ahead of the first page, so that page shows as soon as a later one does:
    // loads the engine's module on a worker thread, then starts the engine on the main queue (a
    // few hundred milliseconds there). Call it once the screen shows and nothing moves. False,
    // doing nothing, when web views cannot load in this process.
    static bool prepareEngine();
    // Only the first half of prepareEngine(): loads the engine's module on a worker thread, starting
    // nothing, so that nothing of it falls on the main thread. Does nothing where web views cannot
    // load.
    static void preloadEngine();
    // Makes layout files' "WebView" nodes web views (key "scalesPageToFit": true or false).
    static void registerLayoutKind(LayoutLoader& loader);

    // Starts loading the request (method, header fields and body are sent). A request without a
    // URL loads nothing and reports nothing. A load still running is stopped (it reports a
    // cancelled failure) first.
    void loadRequest(const URLRequest& request);
    // Loads the given markup as if it came from `baseURL`.
    void loadHTMLString(const std::string& html, const std::optional<URL>& baseURL = std::nullopt);
    void stopLoading();
    void reload();

    [[nodiscard]] bool isLoading() const;
    // The address of the page shown (or being loaded); none before the first load.
    [[nodiscard]] std::optional<URL> currentURL() const;
    // The page's title, empty before one is known.
    [[nodiscard]] std::string title() const;

    // Whether the page is zoomed so that its content width fills the view's width.
    [[nodiscard]] bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setScalesPageToFit(bool scales);
    // The zoom the page is shown at (1 unless scaled to fit).
    [[nodiscard]] double pageZoom() const;

    [[nodiscard]] EdgeInsets contentInset() const override { return m_contentInset; }
    void setContentInset(EdgeInsets inset) override;
    // Where the page is shown, in the view's bounds coordinates: the bounds inside the left and
    // right insets, top to bottom.
    [[nodiscard]] Rect pageRect() const;

    [[nodiscard]] std::weak_ptr<WebViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // Runs `script` in the page; `completion` gets the result as text (numbers and booleans in
    // their script text form, none as empty) on the main thread. Does not run once the view is gone.
    void evaluateScript(const std::string& script, std::function<void(std::string result)> completion = {});

    // The page's scroll position in page pixels, and scrolling it by (dx, dy).
    [[nodiscard]] Point scrollOffset() const;
    void scrollBy(double dx, double dy);

    // Takes a new picture of the page now (drawContent uses the latest one).
    void refreshSnapshot();
    // Whether the engine has drawn the page at least once (a picture of it is in); until then the
    // view paints the page's area white.
    [[nodiscard]] bool hasDrawnPage() const;

    void drawContent(Canvas& canvas) override;
    void layoutSubviews() override;

    // For the desktop shell: the engine's widget; null until the first load or script makes it,
    // and when the engine is unavailable. WebViewHost places it.
    [[nodiscard]] QWidget* nativeWidget() const;

    struct Impl;

private:
    friend class WebViewHost;

    // Every web view that exists, for the desktop host.
    static const std::vector<WebView*>& liveWebViews();
    // Makes the engine's widget on first need; false when the engine is unavailable.
    bool ensureEngine();
    // Readies the engine for a new page at `url`, cancelling a load in flight, and reports the
    // start; false (reported as a failure) when the engine is unavailable.
    bool beginLoad(const std::optional<URL>& url);
    // Whether the engine has work in flight for this view (a load, a script, a settling page).
    [[nodiscard]] bool isEngineActive() const;
    // Keeps taking pictures of the page (and the engine turning) for a while.
    void startSettling();
    // Whether some web view has work in flight, which keeps the engine's events turning.
    [[nodiscard]] static bool anyEngineActive();
    // Has WebEnginePump turn the engine's events for as long as anyEngineActive() holds.
    static void schedulePump();
    void fitPageWidth();
    // Shows the page at `zoom` and keeps the inset's room at the same number of points.
    void setPageZoom(double zoom);
    // Gives the page shown, and each document the engine makes from now on, the room of the
    // content inset at the current zoom.
    void applyInsetToPage();
    // Gives the engine's widget the page area's size; true when that changed it.
    bool sizeWidgetToPage();
    // Reports to the delegate from the main run loop, unless the view is gone by then.
    void post(std::function<void(WebView&, WebViewDelegate&)> report);
    void reportStart();
    void reportFinish();
    void reportFailure(URLError error);

    std::unique_ptr<Impl> m_impl;
    std::weak_ptr<WebViewDelegate> m_delegate;
    bool m_scalesPageToFit = false;
    EdgeInsets m_contentInset;
};
