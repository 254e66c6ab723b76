/*
 * Sets up the catalogue grid tests. SetUp points the defaults and the image cache at a temporary
 * folder, starts a local shop server on the sample folder, loads the same sample data for the
 * expected values, and puts a recording delegate's view into a new window. makeStrip builds a
 * category strip on that view, draw renders the window and runs what the rendering posted, and
 * waitFor runs the main loop until a condition holds. pageRequests parses the server's request log
 * back into category and start pairs. TearDown waits for queued requests and downloads to finish
 * before it stops the server.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/GlassTableViewController.h"
#include "catalogue/MyHostViewController.h"
#include "catalogue/PeiDaiDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/packages/ImageCache.h"
#include "platform/packages/ImageDownloader.h"
#include "platform/packages/OperationQueue.h"
#include "platform/packages/Toast.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "services/LogicManager.h"
#include "tests/platform/ui/UiTestClock.h"
#include "tests/support/TempDir.h"
#include "tools/shop_server/ShopData.h"
#include "tools/shop_server/ShopServer.h"

// Stands in for the try-on screen: records what the grids hand over, hosts their toasts.
class RecordingScreen : public PeiDaiDelegate {
public:
    // Fields that a call does not carry stay as an empty Json or an empty string.
    struct Call {
        std::string operation;
        Json price;
        Json xing;
        Json goodId;
        std::string url;
        Json picture;
    };

    void showDetail(const Json& price, const Json& xing, const Json& goodId, const std::string& url) override
    {
        // Records price, xing, goodId and url, with no picture.
        calls.push_back({"showDetail", price, xing, goodId, url, {}});
    }
    void startPeiDai(const Json& pictureName) override { calls.push_back({"startPeiDai", {}, {}, {}, {}, pictureName}); }
    // Hands out the recording view; toasts() reads back the text of each Toast found among its
    // subviews.
    std::shared_ptr<View> delegateView() override { return view; }

    [[nodiscard]] std::vector<std::string> toasts() const
    {
        std::vector<std::string> texts;
        for (const auto& subview : view->subviews())
            if (auto toast = std::dynamic_pointer_cast<Toast>(subview))
                texts.push_back(toast->text());
        return texts;
    }

    // Sized to the main screen's bounds.
    std::shared_ptr<View> view = View::create(Screen::mainScreen().bounds());
    std::vector<Call> calls;
};

// One page request as the shop server received it.
struct PageRequest {
    std::string category;
    // -1 marks a request that had no start parameter.
    int start = -1;
    // Defaulted equality lets tests compare whole vectors of requests; the operator<< below prints
    // them when they differ.
    bool operator==(const PageRequest&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PageRequest& request)
{
    return out << "{" << request.category << ", start " << request.start << "}";
}

// The try-on screen's lower part for real: a window, the screen's view and in it the category
// strip with its grids, against the stand-in shop server with the sample shop. Runs on the hand
// clock; HTTP answers arrive through the run loop.
class GlassGridFixture : public ManualClockTest {
protected:
    static constexpr const char* kSampleFolder = TINGXI_SOURCE_DIR "/tools/shop_server/sample";
    // The bottom 288 points of the 1024-point screen, from y 736; a grid 20 points down inside it
    // lands at y 756 in the window.
    static inline const Rect kStripFrame = Rect::make(0, 736, 768, 288);

    void SetUp() override
    {
        ManualClockTest::SetUp();
        UserDefaults::setStandardPath(m_dir / "defaults.sqlite");
        ImageCache::shared().setDiskDirectory(m_dir / "images");
        ImageCache::shared().clearMemory();
        // A result of zero or less from start() is a failure, and the test stops with the server's
        // error message.
        ASSERT_GT(m_server.start(), 0) << m_server.error();
        // This override sends the app's shop requests to the local server.
        Settings::shared().setOverride("shop_base_url", m_server.baseURL());
        std::string error;
        // The same sample folder, loaded directly, so that tests can compare the grids with the
        // data the server sends.
        auto data = ShopData::load(kSampleFolder, error);
        ASSERT_TRUE(data) << error;
        m_shop = std::make_unique<ShopData>(std::move(*data));
        m_window = Window::create();
        m_screen = std::make_shared<RecordingScreen>();
        m_window->addSubview(m_screen->view);
    }

    void TearDown() override
    {
        // Page requests and thumbnail downloads still running end here, against the live server,
        // so none of them spills into the next test.
        const auto queue = LogicManager::getSingleton()->getStarsManager()->httpRequest()->queue();
        // A null queue counts as idle, so the wait then rests on the image downloads alone.
        EXPECT_TRUE(waitFor([&] {
            return (!queue || queue->operationCount() == 0) && ImageDownloader::shared().pendingDownloadCount() == 0;
        })) << "requests or downloads left running";
        // One more pass runs whatever the finished requests posted, before the server stops.
        RunLoop::main().runPending();
        m_server.stop();
        Settings::shared().clearOverrides();
        ImageCache::shared().clearMemory();
        // Restores the default disk directory instead of leaving the cache pointed into this
        // test's folder.
        ImageCache::shared().setDiskDirectory(ImageCache::defaultDiskDirectory());
        UserDefaults::setStandardPath({});
        ManualClockTest::TearDown();
    }

    // Makes the strip as the try-on screen does and puts it on screen (not drawn yet).
    std::shared_ptr<MyHostViewController> makeStrip(Json titles)
    {
        auto strip = MyHostViewController::create();
        strip->setMIdDelegate(m_screen);
        strip->setListArr(std::move(titles));
        // The strip is framed and added but not drawn yet, so nothing that drawing starts has run.
        strip->view()->setFrame(kStripFrame);
        m_screen->view->addSubview(strip->view());
        return strip;
    }

    static Json sampleTitles() { return Json::array({"全框", "半框", "无框", "太阳镜"}); }

    static std::shared_ptr<GlassTableViewController> gridOf(const MyHostViewController& strip, int tab)
    {
        return std::dynamic_pointer_cast<GlassTableViewController>(strip.contentViewControllerIfMade(tab));
    }

    // Draws the window as the screen would, then lets what the drawing started run.
    Picture draw()
    {
        // Renders at scale 1, then runs the pending tasks; the picture is returned for tests that
        // inspect it.
        auto picture = Renderer::renderWindow(*m_window, 1);
        RunLoop::main().runPending();
        return picture;
    }

    static bool waitFor(const std::function<bool()>& condition)
    {
        // Runs the main loop until the condition holds or the limit of 10 passed to runUntil runs
        // out; a timeout returns false.
        return RunLoop::main().runUntil(condition, 10);
    }

    static int itemCount(GlassTableViewController& grid)
    {
        // Counts the items of section 0 only.
        return grid.collectionView()->numberOfItemsInSection(0);
    }

    [[nodiscard]] std::vector<PageRequest> pageRequests() const
    {
        std::vector<PageRequest> requests;
        for (const auto& target : m_server.requests()) {
            const std::string prefix = "/download_glass.php?";
            // rfind at position 0 checks for the prefix only; targets for any other path are
            // skipped.
            if (target.rfind(prefix, 0) != 0)
                continue;
            PageRequest request;
            std::size_t at = prefix.size();
            // Splits on '&'. Using at <= size also parses an empty pair after a trailing '&', and
            // at = end + 1 then ends the loop. For example, "category=x&start=12" gives {x, 12}.
            while (at <= target.size()) {
                std::size_t end = target.find('&', at);
                if (end == std::string::npos)
                    end = target.size();
                const std::string pair = target.substr(at, end - at);
                const std::size_t equals = pair.find('=');
                const std::string key = pair.substr(0, equals);
                // A pair without '=' gets an empty value; keys other than start and category are
                // ignored.
                const std::string value = equals == std::string::npos ? "" : percentDecoded(pair.substr(equals + 1));
                if (key == "start")
                    request.start = std::stoi(value);
                else if (key == "category")
                    request.category = value;
                at = end + 1;
            }
            requests.push_back(request);
        }
        return requests;
    }

    static std::string percentDecoded(const std::string& text)
    {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A '%' with two characters after it is read as one hex byte, so "%41" becomes 'A'; a
            // '%' closer to the end than that is kept as it is.
            if (text[i] == '%' && i + 2 < text.size()) {
                out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
                i += 2;
            } else {
                out.push_back(text[i]);
            }
        }
        return out;
    }

    // The sample shop's frame as the server lists it.
    [[nodiscard]] const ShopFrame& frame(const std::string& category, std::size_t index) const
    {
        // at() throws when the index is past the category's frames.
        return m_shop->categoryNamed(category)->frames.at(index);
    }
    [[nodiscard]] std::string withBase(std::string link) const
    {
        // Replaces every "{base}" in the link with this server's base URL, so "{base}/a.jpg"
        // becomes the base URL followed by "/a.jpg".
        const std::string mark = "{base}";
        for (std::size_t at = link.find(mark); at != std::string::npos; at = link.find(mark))
            link.replace(at, mark.size(), m_server.baseURL());
        return link;
    }

    // Members are destroyed in reverse order: the screen and window go first, then the shop data
    // and server, and the temporary folder last.
    TempDir m_dir;
    // Made on the sample folder here, started only in SetUp.
    ShopServer m_server {kSampleFolder};
    std::unique_ptr<ShopData> m_shop;
    std::shared_ptr<Window> m_window;
    std::shared_ptr<RecordingScreen> m_screen;
};
