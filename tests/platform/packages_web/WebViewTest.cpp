#include <algorithm>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/packages/WebEngineModule.h"
#include "platform/packages/WebView.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Renderer.h"
#include "tests/support/Gate.h"
#include "tests/support/LoopbackServer.h"

namespace {

// Loads take about half a second; the engine's first start a few.
constexpr double kWait = 30;

// What the delegate heard, in order: "start", "finish", "fail <code>".
class RecordingDelegate : public WebViewDelegate {
public:
    void webViewDidStartLoad(WebView&) override { record("start"); }
    void webViewDidFinishLoad(WebView&) override
    {
        record("finish");
        if (afterNextFinish)
            std::exchange(afterNextFinish, {})();
    }
    void webViewDidFailLoadWithError(WebView&, const URLError& error) override
    {
        record("fail " + std::to_string(error.code));
        lastError = error;
    }

    std::vector<std::string> events;
    std::optional<URLError> lastError;
    bool offMainThread = false;
    // Runs once, inside the next finish report.
    std::function<void()> afterNextFinish;

private:
    void record(std::string event)
    {
        if (!isMainThread())
            offMainThread = true;
        events.push_back(std::move(event));
    }
};

std::string page(const std::string& head, const std::string& body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + head
        + "<style>html,body{margin:0;padding:0}</style></head><body>" + body + "</body></html>";
}

class WebViewTest : public testing::Test {
protected:
    // The test main made the application object the engine needs.
    static void SetUpTestSuite() { ASSERT_TRUE(WebView::runtimeAvailable()); }

    void SetUp() override
    {
        RunLoop::main().reset();
        auto& http = server;
        http.get("/red", [](const LoopbackRequest&, LoopbackReply& response) {
            response.setContent(page("<title>红</title><style>body{background:#ff0000}</style>", ""),
                "text/html; charset=utf-8");
        });
        http.get("/tall", [](const LoopbackRequest&, LoopbackReply& response) {
            response.setContent(page("", "<div style=\"height:3000px\"></div>"), "text/html");
        });
        http.get("/missing", [](const LoopbackRequest&, LoopbackReply& response) {
            response.status = 404;
            response.setContent(page("", "<p>not here</p>"), "text/html");
        });
        http.get("/missing-empty", [](const LoopbackRequest&, LoopbackReply& response) { response.status = 404; });
        http.get("/broken", [](const LoopbackRequest&, LoopbackReply& response) {
            response.status = 500;
            response.setContent(page("", "<p>broken</p>"), "text/html");
        });
        http.get("/script", [](const LoopbackRequest&, LoopbackReply& response) {
            response.setContent(page("", "<script>document.title = '脚本'; document.body.style.background = '#0000ff';</script>"),
                "text/html; charset=utf-8");
        });
        http.get("/wide", [](const LoopbackRequest&, LoopbackReply& response) {
            response.setContent(page("", "<div style=\"width:1200px;height:50px;background:#00ff00\"></div>"), "text/html");
        });
        // Wide, and busy for a moment right after it has loaded, so its measurement comes back late.
        http.get("/wide-busy", [](const LoopbackRequest&, LoopbackReply& response) {
            response.setContent(page("<script>addEventListener('load', () => setTimeout(() => {"
                                     " const end = Date.now() + 300; while (Date.now() < end) {} }, 0));</script>",
                                    "<div style=\"width:1200px;height:50px\"></div>"),
                "text/html");
        });
        http.get("/fluid", [](const LoopbackRequest&, LoopbackReply& response) {
            response.setContent(page("", "<p>words that wrap to any width</p>"), "text/html");
        });
        http.get("/device-width", [](const LoopbackRequest&, LoopbackReply& response) {
            response.setContent(page("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">",
                                     "<div style=\"width:1200px;height:50px\"></div>"),
                "text/html");
        });
        http.get("/viewport-800", [](const LoopbackRequest&, LoopbackReply& response) {
            response.setContent(page("<meta name=\"viewport\" content=\"width=800\">", "<p>fixed</p>"), "text/html");
        });
        // A red start and a blue end 1000 pixels apart; the wide one is fitted at half size.
        for (const auto& [path, width] : {std::pair{"/bands", "auto"}, std::pair{"/bands-wide", "800px"}}) {
            http.get(path, [width](const LoopbackRequest&, LoopbackReply& response) {
                const std::string box = std::string("<div style=\"width:") + width + ";height:";
                response.setContent(page("", box + "40px;background:#ff0000\"></div>" + box + "1000px\"></div>" + box
                                             + "40px;background:#0000ff\"></div>"),
                    "text/html");
            });
        }
        http.get("/slow", [this](const LoopbackRequest&, LoopbackReply& response) {
            gate.arriveAndWait();
            response.setContent(page("", "late"), "text/html");
        });
        http.get("/favicon.ico", [](const LoopbackRequest&, LoopbackReply& response) { response.status = 404; });
        ASSERT_GT(server.start(), 0);

        view = WebView::create(Rect::make(0, 0, 400, 300));
        view->setDelegate(delegate);
    }
    void TearDown() override
    {
        view.reset();
        gate.open();
        server.stop();
        RunLoop::main().reset();
    }

    void load(const std::string& text, double timeout = 60)
    {
        view->loadRequest(URLRequest(URL::fromString(text), timeout));
    }
    // Waits until the delegate heard `count` reports.
    bool waitForEvents(std::size_t count)
    {
        return RunLoop::main().runUntil([&] { return delegate->events.size() >= count; }, kWait);
    }
    // Renders `root` until the pixel at `point` (points at scale 1) has the colour, or time runs out.
    static Rgba8 waitForPixel(View& root, Point point, Rgba8 wanted)
    {
        Rgba8 seen;
        RunLoop::main().runUntil(
            [&] {
                seen = Renderer::render(root, 1).pixels().at(static_cast<int>(point.x), static_cast<int>(point.y));
                return seen == wanted;
            },
            kWait);
        return seen;
    }

    LoopbackServer server;
    Gate gate;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<WebView> view;
};

TEST_F(WebViewTest, LoadsAPageReportingStartThenFinishOnTheMainThreadAndDrawsItInItsFrame)
{
    auto root = View::create(Rect::make(0, 0, 600, 500));
    root->setBackgroundColor(Color::whiteColor());
    view->setFrame(Rect::make(100, 50, 400, 300));
    root->addSubview(view);

    load(server.url("/red"));
    EXPECT_TRUE(view->isLoading());
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "finish"}));
    EXPECT_FALSE(delegate->offMainThread);
    EXPECT_FALSE(view->isLoading());
    ASSERT_TRUE(view->currentURL());
    EXPECT_EQ(view->currentURL()->absoluteString(), server.url("/red"));
    EXPECT_EQ(view->title(), "红");

    // The page's red fills the web view's frame and nothing outside it.
    EXPECT_EQ(waitForPixel(*root, {300, 200}, Rgba8{255, 0, 0, 255}), (Rgba8{255, 0, 0, 255}));
    const PixelBuffer pixels = Renderer::render(*root, 1).pixels();
    EXPECT_EQ(pixels.at(105, 55), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(pixels.at(495, 345), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(pixels.at(95, 200), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(pixels.at(300, 355), (Rgba8{255, 255, 255, 255}));
}

TEST_F(WebViewTest, APageThatAnswersFinishesWhateverItsStatus)
{
    const char* paths[] = {"/missing", "/missing-empty", "/broken"};
    std::size_t expected = 0;
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        load(server.url(path));
        expected += 2;
        ASSERT_TRUE(waitForEvents(expected));
        EXPECT_EQ(delegate->events[expected - 2], "start");
        EXPECT_EQ(delegate->events[expected - 1], "finish");
        EXPECT_FALSE(view->isLoading());
    }
}

TEST_F(WebViewTest, LoadsThatGetNoPageFailWithACodeAndADescription)
{
    struct Case {
        std::string url;
        double timeout;
        int code;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/", 60, 7},
        {"http://no-such-host.invalid/", 60, 6},
        {server.url("/slow"), 0.5, 28},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.url);
        delegate->events.clear();
        delegate->lastError.reset();
        load(item.url, item.timeout);
        ASSERT_TRUE(waitForEvents(2));
        EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "fail " + std::to_string(item.code)}));
        ASSERT_TRUE(delegate->lastError);
        EXPECT_FALSE(delegate->lastError->description.empty());
        EXPECT_FALSE(view->isLoading());
        EXPECT_FALSE(delegate->offMainThread);
    }
}

TEST_F(WebViewTest, ARequestWithoutAnAddressLoadsNothingAndReportsNothing)
{
    view->loadRequest(URLRequest(URL::fromString("not a url")));
    view->loadRequest(URLRequest());
    EXPECT_FALSE(view->isLoading());
    EXPECT_FALSE(view->currentURL());

    // The next real load is the only thing the delegate hears about.
    load(server.url("/red"));
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "finish"}));
}

TEST_F(WebViewTest, ThePagesScriptsRun)
{
    load(server.url("/script"));
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(delegate->events.back(), "finish");
    EXPECT_EQ(view->title(), "脚本");
    EXPECT_EQ(waitForPixel(*view, {200, 150}, Rgba8{0, 0, 255, 255}), (Rgba8{0, 0, 255, 255}));

    std::vector<std::string> results;
    view->evaluateScript("document.title", [&](std::string result) { results.push_back(result); });
    view->evaluateScript("1 + 2", [&](std::string result) { results.push_back(result); });
    view->evaluateScript("document.body !== null", [&](std::string result) { results.push_back(result); });
    view->evaluateScript("undefined", [&](std::string result) { results.push_back(result); });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return results.size() == 4; }, kWait));
    EXPECT_EQ(results, (std::vector<std::string>{"脚本", "3", "true", ""}));
}

TEST_F(WebViewTest, ScalesAPageToFitItsWidth)
{
    struct Case {
        const char* path;
        double zoom;
    };
    // The view is 400 points wide.
    const Case cases[] = {
        {"/wide", 400.0 / 1200.0},
        {"/fluid", 1.0},
        {"/device-width", 1.0},
        {"/viewport-800", 0.5},
    };
    view->setScalesPageToFit(true);
    std::size_t expected = 0;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.path);
        load(server.url(item.path));
        expected += 2;
        ASSERT_TRUE(waitForEvents(expected));
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return std::abs(view->pageZoom() - item.zoom) < 1e-3; }, kWait))
            << view->pageZoom();
    }

    // Off again: the page is shown at its own size.
    view->setScalesPageToFit(false);
    EXPECT_DOUBLE_EQ(view->pageZoom(), 1.0);
}

// The wide page's measurement comes back while the next page loads; it must not fit that page.
TEST_F(WebViewTest, APageLoadedFromTheFinishOfAnotherIsFittedByItsOwnWidth)
{
    view->setScalesPageToFit(true);
    delegate->afterNextFinish = [&] { load(server.url("/viewport-800")); };
    load(server.url("/wide-busy"));
    ASSERT_TRUE(waitForEvents(4));
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return std::abs(view->pageZoom() - 0.5) < 1e-3; }, kWait))
        << view->pageZoom();
}

TEST_F(WebViewTest, AWidePageWithoutFittingKeepsItsSize)
{
    load(server.url("/wide"));
    ASSERT_TRUE(waitForEvents(2));
    RunLoop::main().runUntil([&] { return !view->isLoading(); }, kWait);
    EXPECT_DOUBLE_EQ(view->pageZoom(), 1.0);
}

TEST_F(WebViewTest, ScrollsThePage)
{
    load(server.url("/tall"));
    ASSERT_TRUE(waitForEvents(2));
    view->scrollBy(0, 300);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return view->scrollOffset().y == 300; }, kWait));
    EXPECT_EQ(view->scrollOffset().x, 0);
}

// The rows from the first to the last of `colour` in the column at `x`; {-1, -1} when none is.
std::pair<int, int> rowsOf(const PixelBuffer& pixels, int x, Rgba8 colour)
{
    std::pair<int, int> rows{-1, -1};
    for (int y = 0; y < pixels.height; ++y) {
        if (pixels.at(x, y) != colour)
            continue;
        if (rows.first < 0)
            rows.first = y;
        rows.second = y;
    }
    return rows;
}

// The top inset is room inside the page, above its start: the page is laid out in the whole view,
// starts below the room and scrolls up through it (where bars would lie over it), and its end can
// still be scrolled fully into view, above the bottom inset's room. The room follows the zoom, a
// new document and a new inset.
TEST_F(WebViewTest, TheTopInsetIsRoomAboveThePagesStartThatThePageScrollsThrough)
{
    const Rgba8 red{255, 0, 0, 255};
    const Rgba8 blue{0, 0, 255, 255};
    using Rows = std::pair<int, int>;
    auto waitForRows = [&](Rgba8 colour, Rows wanted) {
        Rows seen;
        RunLoop::main().runUntil(
            [&] {
                view->refreshSnapshot();
                seen = rowsOf(Renderer::render(*view, 1).pixels(), 200, colour);
                return seen == wanted;
            },
            kWait);
        return seen;
    };
    struct Case {
        const char* path;
        double inset;
        double bottom;
        int band; // the height of each coloured band on screen, page pixels times the zoom
    };
    // The view is 400 x 300 points.
    const Case cases[] = {{"/bands", 64, 0, 40}, {"/bands", 0, 0, 40}, {"/bands-wide", 64, 0, 20}, {"/bands", 64, 50, 40}};
    view->setScalesPageToFit(true);
    std::size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " inset " + std::to_string(c.inset) + ", " + std::to_string(c.bottom));
        view->setContentInset({c.inset, 0, c.bottom, 0});
        // Each case a new address: the engine gives a page loaded again its scroll position back.
        load(server.url(c.path) + "?" + std::to_string(expected));
        expected += 2;
        ASSERT_TRUE(waitForEvents(expected));
        const int inset = static_cast<int>(c.inset);
        EXPECT_EQ(waitForRows(red, Rows(inset, inset + c.band - 1)), Rows(inset, inset + c.band - 1));
        // The page has the whole view to itself: nothing of the room shows in its layout but the
        // room, and its tree holds nothing it did not bring.
        std::string layout;
        view->evaluateScript("Math.round(innerHeight * devicePixelRatio) + ',' + document.querySelectorAll('style').length",
            [&](std::string result) { layout = result; });
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !layout.empty(); }, kWait));
        EXPECT_EQ(layout, "300,1");

        view->scrollBy(0, 30);
        const int scrolled = static_cast<int>(30 * view->pageZoom());
        EXPECT_EQ(waitForRows(red, Rows(std::max(0, inset - scrolled), inset + c.band - 1 - scrolled)),
            Rows(std::max(0, inset - scrolled), inset + c.band - 1 - scrolled));

        // The end, band and all, at the view's bottom edge or on the bottom inset's room.
        view->scrollBy(0, 5000);
        const int end = 300 - static_cast<int>(c.bottom);
        EXPECT_EQ(waitForRows(blue, Rows(end - c.band, end - 1)), Rows(end - c.band, end - 1));
    }

    // A new inset moves the page shown; a document the page makes itself gets the room too.
    view->setContentInset({30, 0, 0, 0});
    view->evaluateScript("scrollTo(0, 0)");
    EXPECT_EQ(waitForRows(red, Rows(30, 69)), Rows(30, 69));
    view->evaluateScript("location.reload()");
    ASSERT_TRUE(waitForEvents(expected + 2));
    EXPECT_EQ(waitForRows(red, Rows(30, 69)), Rows(30, 69));
}

TEST_F(WebViewTest, ANewLoadCancelsTheOneRunning)
{
    load(server.url("/slow"));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return gate.arrived() == 1; }, kWait));
    load(server.url("/red"));
    ASSERT_TRUE(waitForEvents(4));
    EXPECT_EQ(delegate->events,
        (std::vector<std::string>{"start", "fail " + std::to_string(URLError::kCancelled), "start", "finish"}));
    EXPECT_EQ(view->currentURL()->absoluteString(), server.url("/red"));
    EXPECT_EQ(view->title(), "红");
}

TEST_F(WebViewTest, AViewDestroyedWhileLoadingReportsNothingMore)
{
    load(server.url("/slow"));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return gate.arrived() == 1; }, kWait));
    std::string scriptResult = "none";
    view->evaluateScript("1", [&](std::string result) { scriptResult = result; });
    view.reset();
    gate.open();

    // A second view's whole load is time enough for any late report of the first.
    auto other = WebView::create(Rect::make(0, 0, 100, 100));
    auto otherDelegate = std::make_shared<RecordingDelegate>();
    other->setDelegate(otherDelegate);
    other->loadRequest(URLRequest(URL::fromString(server.url("/red"))));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return otherDelegate->events.size() == 2; }, kWait));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start"}));
    EXPECT_EQ(scriptResult, "none");
}

// Readying the engine ahead of a page loads its module off the main thread and then starts the
// engine there, with no web view asking; a page made afterwards finds it ready.
TEST_F(WebViewTest, PreparingTheEngineLoadsItsModuleBeforeAnyPageNeedsIt)
{
    ASSERT_TRUE(WebView::prepareEngine());
    ASSERT_TRUE(RunLoop::main().runUntil([] { return WebEngineModule::shared().isReady(); }, kWait));
    std::ifstream maps("/proc/self/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_NE(mapped.find("libQt6WebEngineCore"), std::string::npos);
    // Asking again changes nothing.
    EXPECT_TRUE(WebView::prepareEngine());

    view->loadHTMLString("<p>ready</p>");
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(delegate->events, (std::vector<std::string> {"start", "finish"}));
}

TEST_F(WebViewTest, LayoutFilesMakeWebViews)
{
    LayoutLoader loader;
    WebView::registerLayoutKind(loader);
    auto root = loader.build(*JsonText::parse(R"({"kind": "View", "frame": [0, 0, 300, 300],
        "subviews": [{"kind": "WebView", "frame": [0, 20, 300, 280], "scalesPageToFit": true}]})"));
    ASSERT_TRUE(root);
    ASSERT_EQ(root->subviews().size(), 1U);
    auto web = std::dynamic_pointer_cast<WebView>(root->subviews()[0]);
    ASSERT_TRUE(web);
    EXPECT_TRUE(web->scalesPageToFit());
    EXPECT_EQ(web->frame(), Rect::make(0, 20, 300, 280));
}

} // namespace
