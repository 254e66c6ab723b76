#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/packages/WebViewDelegate.h"
#include "platform/ui/View.h"

class LayoutLoader;

// A view that shows a web page, loaded and run by a real browser engine (pages' scripts run).
//
// The engine needs the widgets flavour of the Qt application, made with context sharing turned
// on: a program (or test) that uses web views calls prepareRuntime() before anything else makes
// the application object. Without it, loads fail with a logged reason instead of crashing.
//
// The page lives in an offscreen browser widget of the view's size: drawContent() draws its latest
// picture, refreshed when a load finishes and now and then while loading. The desktop shell shows
// the live widget instead, placed over the view (see WebViewHost).
class WebView : public View {
public:
    // URLError code for a load that could not start because the engine is not available.
    static constexpr int kEngineUnavailable = URLError::kResourceUnavailable;

    explicit WebView(Rect frame = {});
    ~WebView() override;

    static std::shared_ptr<WebView> create(Rect frame = {});

    // Sets what the engine needs and makes the application object if there is none yet. Call it
    // first in main(); later calls do nothing. False when a plain (non-widgets) application object
    // already exists, in which case web views cannot load.
    static bool prepareRuntime();
    // Whether web views can load in this process.
    [[nodiscard]] static bool runtimeAvailable();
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

    void drawContent(Canvas& canvas) override;
    void layoutSubviews() override;

    // For the desktop shell: the engine's widget as an opaque pointer (a QWidget*); null until the
    // first load or script makes it, and when the engine is unavailable. WebViewHost places it.
    [[nodiscard]] void* nativeWidget() const;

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
    // While no Qt event loop runs (tests, a screenshot run), the engine's events are turned from
    // the main run loop for as long as some web view has work in flight.
    static void schedulePump();
    void fitPageWidth();
    // Reports to the delegate from the main run loop, unless the view is gone by then.
    void post(std::function<void(WebView&, WebViewDelegate&)> report);
    void reportStart();
    void reportFinish();
    void reportFailure(URLError error);

    std::unique_ptr<Impl> m_impl;
    std::weak_ptr<WebViewDelegate> m_delegate;
    bool m_scalesPageToFit = false;
};
