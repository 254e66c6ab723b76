/*
 * Checks the store product sheet against a local StoreLookupServer that serves the sample store
 * file. For each test, the server's address replaces the "store_lookup_url" setting. SetUp starts
 * the server and gives the sheet a delegate that dismisses it from the presenter. load presents
 * the sheet, starts the load, and spins the main run loop until the completion has run. Tests then
 * read the labels, the icon, the server's request log and, through darkPixels, the rendered
 * pixels. TearDown dismisses whatever is presented and clears the overrides, so no setting carries
 * into the next test.
 */
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/packages/StoreProductViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ViewController.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/WindowFixture.h"
#include "tools/store_lookup/StoreLookupServer.h"

namespace {

// Adjacent literals join the build's source-directory macro to the path of the sample store file.
constexpr const char* kSampleStore = TINGXI_SOURCE_DIR "/tools/store_lookup/sample/store.json";
constexpr const char* kSampleIdentifier = "000000000";

// Dismisses the sheet when it finishes, as the screen that presents it does.
class DismissingDelegate : public StoreProductViewControllerDelegate {
public:
    explicit DismissingDelegate(std::shared_ptr<ViewController> presenter)
        : m_presenter(std::move(presenter))
    {
    }
    void productViewControllerDidFinish(StoreProductViewController& controller) override
    {
        // Counting the calls and keeping the sheet lets a test check for exactly one call, made
        // with the sheet that was tapped.
        ++finished;
        finishedSheet = &controller;
        // The dismissal is not animated, so right after the close tap the presenter has nothing
        // presented.
        m_presenter->dismissViewController(false);
    }
    int finished = 0;
    const StoreProductViewController* finishedSheet = nullptr;

private:
    std::shared_ptr<ViewController> m_presenter;
};

struct LoadOutcome {
    // The number of times the completion ran; one test requires exactly 1, so a completion that
    // runs twice is caught.
    int calls = 0;
    bool loaded = false;
    std::string error;
};

// How many pixels of `rect` (in the sheet's points, drawn at scale 1) are clearly darker than the
// light greys of the sheet's background: text, or a picture.
int darkPixels(const PixelBuffer& pixels, const Rect& rect)
{
    int count = 0;
    for (int y = static_cast<int>(rect.minY()); y < static_cast<int>(rect.maxY()); ++y) {
        for (int x = static_cast<int>(rect.minX()); x < static_cast<int>(rect.maxX()); ++x) {
            const Rgba8 pixel = pixels.at(x, y);
            // A pixel is dark when its channels sum to under 480, an average below 160. (100, 100,
            // 100) sums to 300 and counts; (170, 170, 170) sums to 510 and does not.
            if (pixel.r + pixel.g + pixel.b < 3 * 160)
                ++count;
        }
    }
    return count;
}

class StoreProductSheetTest : public WindowFixture {
protected:
    void prepareWindow() override { window->setRootViewController(presenter); }

    void SetUp() override
    {
        WindowFixture::SetUp();
        // The test only carries on when start returns a value above 0, and the failure message
        // shows the server's error.
        ASSERT_GT(store.start(), 0) << store.error();
        Settings::shared().setOverride("store_lookup_url", store.baseURL());
        sheet->setDelegate(delegate);
    }

    void TearDown() override
    {
        // Dismissing before the window fixture tears down keeps any sheet a test left presented
        // from outliving it.
        presenter->dismissViewController(false);
        Settings::shared().clearOverrides();
        WindowFixture::TearDown();
    }

    // Loads the product into the presented sheet and waits for the outcome.
    LoadOutcome load(const Json& parameters)
    {
        LoadOutcome outcome;
        // The sheet is presented before the load starts, so the answer fills a sheet that is
        // already on screen.
        presenter->presentViewController(sheet, false);
        sheet->loadProductWithParameters(parameters, [&outcome](bool loaded, const std::string& error) {
            ++outcome.calls;
            outcome.loaded = loaded;
            outcome.error = error;
        });
        // runUntil stops once the completion has run, or after 10 seconds. EXPECT rather than
        // ASSERT means a timeout still returns an outcome with calls at 0, and the caller's own
        // checks then fail.
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return outcome.calls > 0; }, 10));
        return outcome;
    }

    // Scale 1 gives one pixel per point, so the frames of the labels and icon index the buffer
    // directly, as darkPixels needs.
    PixelBuffer drawnSheet() const { return Renderer::render(*sheet->view(), 1).pixels(); }

    static Json sampleParameters() { return Json { { StoreProductViewController::kParameterITunesItemIdentifier, kSampleIdentifier } }; }

    StoreLookupServer store { kSampleStore };
    std::shared_ptr<ViewController> presenter = ViewController::create();
    std::shared_ptr<DismissingDelegate> delegate = std::make_shared<DismissingDelegate>(presenter);
    std::shared_ptr<StoreProductViewController> sheet = StoreProductViewController::create();
};

} // namespace

TEST_F(StoreProductSheetTest, ShowsTheProductTheStoreListsAndItsIcon)
{
    // The version the server lists reaches the version label behind its prefix.
    store.setVersion("1.3.0");
    const LoadOutcome outcome = load(sampleParameters());
    EXPECT_TRUE(outcome.loaded);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(sheet->nameLabel()->text(), "汀溪眼镜试戴");
    EXPECT_EQ(sheet->versionLabel()->text(), "版本 1.3.0");
    EXPECT_NE(sheet->releaseNotesLabel()->text().find("新增明星照片墙"), std::string::npos);
    EXPECT_TRUE(sheet->errorLabel()->isHidden());
    ASSERT_TRUE(sheet->iconView()->picture());
    // Exactly two requests, in order: the lookup carrying the identifier as id, then the artwork
    // the lookup listed.
    EXPECT_EQ(store.requests(), (std::vector<std::string> { "GET /lookup?id=000000000", "GET /artwork/artwork.png" }));

    // Drawn: the icon's teal water and the name, version and notes in dark text.
    const PixelBuffer pixels = drawnSheet();
    const Rect icon = sheet->iconView()->frame();
    // Samples the icon's middle column 10 pixels above its bottom edge; blue must exceed red by
    // more than 40.
    const Rgba8 water = pixels.at(static_cast<int>(icon.midX()), static_cast<int>(icon.maxY()) - 10);
    EXPECT_GT(water.b, water.r + 40);
    EXPECT_GT(darkPixels(pixels, sheet->nameLabel()->frame()), 100);
    EXPECT_GT(darkPixels(pixels, sheet->releaseNotesLabel()->frame()), 100);
    // The error label is hidden on success, so its area draws nothing dark.
    EXPECT_EQ(darkPixels(pixels, sheet->errorLabel()->frame()), 0);
}

// Each way the store can fail shows its error inside the sheet, drawn, and no product.
TEST_F(StoreProductSheetTest, AFailedLoadShowsAClearErrorInTheSheet)
{
    struct Case {
        const char* what;
        StoreLookupServer::Behaviour behaviour;
        Json parameters;
        const char* error;
    };
    const Case cases[] = {
        { "empty list", StoreLookupServer::Behaviour::EmptyList, sampleParameters(), StoreProductViewController::kNoProductText },
        { "unknown product", StoreLookupServer::Behaviour::Products,
            Json { { StoreProductViewController::kParameterITunesItemIdentifier, "123" } }, StoreProductViewController::kNoProductText },
        { "error page", StoreLookupServer::Behaviour::ErrorPage, sampleParameters(), StoreProductViewController::kLoadFailedText },
        { "dropped connection", StoreLookupServer::Behaviour::DropConnection, sampleParameters(), StoreProductViewController::kLoadFailedText },
        { "no identifier", StoreLookupServer::Behaviour::Products, Json::object(), StoreProductViewController::kNoProductText },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.setBehaviour(c.behaviour);
        // Each case gets a fresh sheet, so no text or icon from an earlier case can satisfy its
        // checks.
        sheet = StoreProductViewController::create();
        const LoadOutcome outcome = load(c.parameters);
        EXPECT_FALSE(outcome.loaded);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(sheet->errorLabel()->text(), c.error);
        EXPECT_FALSE(sheet->errorLabel()->isHidden());
        EXPECT_EQ(sheet->nameLabel()->text(), "");
        const PixelBuffer pixels = drawnSheet();
        EXPECT_GT(darkPixels(pixels, sheet->errorLabel()->frame()), 50);
        // No icon is drawn when the load fails: the icon's area stays free of dark pixels.
        EXPECT_EQ(darkPixels(pixels, sheet->iconView()->frame()), 0);
        // Dismissing after each case lets the next load present its own sheet.
        presenter->dismissViewController(false);
    }
}

TEST_F(StoreProductSheetTest, NoStoreAtAllShowsTheConnectionError)
{
    // Points the setting at a loopback port that closedLoopbackPort gives, so the lookup fails
    // when connecting rather than on a reply.
    Settings::shared().setOverride("store_lookup_url", "http://127.0.0.1:" + std::to_string(closedLoopbackPort()));
    const LoadOutcome outcome = load(sampleParameters());
    EXPECT_FALSE(outcome.loaded);
    EXPECT_EQ(sheet->errorLabel()->text(), StoreProductViewController::kLoadFailedText);
}

// An artwork address that is no web address is never loaded: a reply must not read local files.
TEST_F(StoreProductSheetTest, OnlyAWebAddressIsLoadedAsTheIcon)
{
    LoopbackServer lookup;
    lookup.get("/lookup", [](const LoopbackRequest&, LoopbackReply& reply) {
        // The raw literal is split around the source-directory macro, so the artwork address names
        // the sample image as a file on disk.
        reply.setContent(R"({"resultCount": 1, "results": [{"trackName": "X", "version": "1", "releaseNotes": "",
            "artworkUrl100": "file://)" TINGXI_SOURCE_DIR R"(/tools/store_lookup/sample/artwork.png"}]})",
            "application/json");
    });
    ASSERT_GT(lookup.start(), 0);
    Settings::shared().setOverride("store_lookup_url", lookup.url(""));
    const LoadOutcome outcome = load(sampleParameters());
    // The product still counts as loaded; only the icon is refused.
    EXPECT_TRUE(outcome.loaded);
    EXPECT_EQ(sheet->nameLabel()->text(), "X");
    EXPECT_FALSE(sheet->iconView()->picture());
}

TEST_F(StoreProductSheetTest, TheCloseButtonTellsTheDelegateWhichDismissesTheSheet)
{
    load(sampleParameters());
    ASSERT_EQ(presenter->presentedViewController(), sheet);
    tapOn(*sheet->closeButton());
    EXPECT_EQ(delegate->finished, 1);
    // The pointer identity shows the delegate was told about this sheet and not another.
    EXPECT_EQ(delegate->finishedSheet, sheet.get());
    EXPECT_EQ(presenter->presentedViewController(), nullptr);

    // Without a delegate the button does nothing, and a sheet gone before its answer is no harm.
    auto orphan = StoreProductViewController::create();
    presenter->presentViewController(orphan, false);
    // This sheet has no delegate and no completion, so only the server's request log shows its
    // load.
    orphan->loadProductWithParameters(sampleParameters());
    tapOn(*orphan->closeButton());
    EXPECT_EQ(delegate->finished, 1);
    presenter->dismissViewController(false);
    std::weak_ptr<StoreProductViewController> gone = orphan;
    orphan.reset();
    // An expired weak pointer shows that the load still in flight holds no strong reference to the
    // sheet.
    EXPECT_TRUE(gone.expired());
    // Its answer and its icon still come, and find no sheet to fill.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return store.requests().size() == 4; }, 10));
}
