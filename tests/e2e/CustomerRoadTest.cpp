// The application as a customer meets it, headless and through touches only: a first launch on a
// fresh data folder against the stand-in shop, face-analysis and store services, from the splash
// through the guide, the home screen and the try-on workspace (a star's photo, the crop, a frame
// fitted onto the faces, the banner, the purchase route, the product page, a share into the
// outbox) to the about panel and an information page. At each main step the window is drawn and
// the picture looked at: not blank, and the step's screen visibly there.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "catalogue/DetailWebViewController.h"
#include "catalogue/GlassTableViewController.h"
#include "catalogue/MyHostViewController.h"
#include "catalogue/StarsTableViewController.h"
#include "catalogue/WaterFlowViewController.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Picture.h"
#include "platform/packages/CustomAlertView.h"
#include "platform/packages/FaceAnalysisClient.h"
#include "platform/packages/ImageCache.h"
#include "platform/packages/ImageCropViewController.h"
#include "platform/packages/ImageDownloader.h"
#include "platform/packages/ProgressOverlay.h"
#include "platform/packages/ShareOutbox.h"
#include "platform/packages/ShareSheet.h"
#include "platform/packages/ShareSheetViewController.h"
#include "platform/packages/SharingClient.h"
#include "platform/packages/WebView.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "screens/MainViewController.h"
#include "screens/SetupViewController.h"
#include "screens/StartGuideViewController.h"
#include "screens/StartViewController.h"
#include "screens/WebViewController.h"
#include "tests/platform/ui/UiTestClock.h"
#include "tests/support/DragFinger.h"
#include "tests/support/TempDir.h"
#include "tools/face_service/FaceServiceStandIn.h"
#include "tools/shop_server/ShopServer.h"
#include "tools/store_lookup/StoreLookupServer.h"
#include "tryon/TopWarningView.h"
#include "tryon/TryGlassViewController.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
constexpr const char* kSecret = "e2e-secret_e2e-secret_e2e-secret";
// Network and page loads get this long in real time.
constexpr double kWait = 30;

class CustomerRoadTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        UserDefaults::setStandardPath(m_data / "tingxi" / "UserDefaults.sqlite");
        ImageCache::shared().setDiskDirectory(m_data / "images");
        ImageCache::shared().clearMemory();
        SharingClient::shared().resetForTesting();
        FaceAnalysisClient::shared().resetForTesting();

        ASSERT_GT(m_shop.start(), 0) << m_shop.error();
        ASSERT_GT(m_store.start(), 0);
        FaceServiceStandIn::Configuration face;
        face.mode = FaceServiceStandIn::Mode::Analysing;
        face.apiKey = kKey;
        face.apiSecret = kSecret;
        m_faces = std::make_unique<FaceServiceStandIn>(face);
        ASSERT_GT(m_faces->start(), 0) << m_faces->error();

        Settings& settings = Settings::shared();
        settings.setOverride("shop_base_url", m_shop.baseURL());
        settings.setOverride("shop_domain", "127.0.0.1:" + std::to_string(m_shop.port()));
        settings.setOverride("store_lookup_url", "http://127.0.0.1:" + std::to_string(m_store.port()));
        settings.setOverride("face_endpoint", m_faces->baseURL());
        settings.setOverride("face_key", kKey);
        settings.setOverride("face_secret", kSecret);
        // The demonstration values scripts/run gives the sharing client, so a share reaches the outbox.
        std::ifstream demo(TINGXI_SOURCE_DIR "/tools/demo/sharing-outbox.json");
        const Json demoValues = Json::parse(demo);
        for (const auto& [name, value] : demoValues.at("sharing").items())
            settings.setOverride("sharing." + name, value.get<std::string>());
    }

    void TearDown() override
    {
        if (auto sheet = ActionSheet::visibleSheet())
            sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
        advance(10);
        RunLoop::main().runUntil([] { return ImageDownloader::shared().pendingDownloadCount() == 0; }, kWait);
        Application::shared().setDelegate(nullptr);
        m_delegate.reset();
        ManualClockTest::TearDown();
        m_faces->stop();
        m_store.stop();
        m_shop.stop();
        SharingClient::shared().resetForTesting();
        FaceAnalysisClient::shared().resetForTesting();
        Settings::shared().clearOverrides();
        ImageCache::shared().clearMemory();
        ImageCache::shared().setDiskDirectory(ImageCache::defaultDiskDirectory());
        UserDefaults::setStandardPath({});
    }

    // The key window.
    [[nodiscard]] std::shared_ptr<Window> window() const { return Application::shared().keyWindow(); }

    // The navigation stack on top: the guide's, or the one the guide's last button presents.
    [[nodiscard]] std::shared_ptr<NavigationController> topStack() const
    {
        std::shared_ptr<ViewController> top = window()->rootViewController();
        while (top && top->presentedViewController())
            top = top->presentedViewController();
        auto stack = std::dynamic_pointer_cast<NavigationController>(top);
        return stack;
    }

    template <typename Screen>
    [[nodiscard]] std::shared_ptr<Screen> onTop() const
    {
        auto stack = topStack();
        return stack ? std::dynamic_pointer_cast<Screen>(stack->topViewController()) : nullptr;
    }

    // Taps the middle of `view` with a real touch through the window.
    void tapOn(const View& view)
    {
        window()->layoutIfNeeded();
        window()->tap(view.convertPointToView(view.bounds().center(), nullptr));
    }

    // A finger swipe from right to left across the middle of the screen.
    void swipeLeft()
    {
        dragFinger(*window(), { 700, 500 }, { 100, 500 }, 6, 0.016);
        window()->sendTouch({ 100, 500 }, TouchPhase::Ended);
        advance(1.5);
    }

    static bool waitFor(const std::function<bool()>& condition, double seconds = kWait)
    {
        return RunLoop::main().runUntil(
            [&] {
                RunLoop::main().advance(0.05);
                if (auto window = Application::shared().keyWindow())
                    window->layoutIfNeeded();
                return condition();
            },
            seconds);
    }

    [[nodiscard]] bool overlayUp() const { return !ProgressOverlay::allOverlays(*window()).empty(); }

    // The window drawn as the screen shows it.
    [[nodiscard]] Picture drawn() const { return Renderer::renderWindow(*window(), 2); }

    // With TINGXI_E2E_PICTURES naming a folder, each step's picture is written there as a PNG.
    void keep(const Picture& picture, const std::string& step)
    {
        const char* folder = std::getenv("TINGXI_E2E_PICTURES");
        if (!folder || !*folder)
            return;
        std::string name = step;
        std::replace(name.begin(), name.end(), ' ', '-');
        const std::string png = picture.encodePNG();
        ++m_kept;
        const std::string prefix = (m_kept < 10 ? "0" : "") + std::to_string(m_kept) + "-";
        std::ofstream(fs::path(folder) / (prefix + name + ".png"), std::ios::binary)
            .write(png.data(), static_cast<std::streamsize>(png.size()));
    }

    // How many different colours a picture shows in `area` (points), sampled every few pixels.
    static std::size_t coloursIn(const Picture& picture, Rect area)
    {
        const PixelBuffer pixels = picture.pixels();
        const double scale = picture.scale();
        std::set<std::uint32_t> colours;
        for (double y = area.minY(); y < area.maxY(); y += 3)
            for (double x = area.minX(); x < area.maxX(); x += 3) {
                const int px = static_cast<int>(x * scale);
                const int py = static_cast<int>(y * scale);
                if (px < 0 || py < 0 || px >= pixels.width || py >= pixels.height)
                    continue;
                const Rgba8 c = pixels.at(px, py);
                colours.insert((std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b);
            }
        return colours.size();
    }

    // The picture is no blank screen, and `mark` (a view of the step's screen) is on show with
    // something drawn where it lies.
    void expectShown(const char* step, const std::shared_ptr<View>& mark, std::size_t markColours = 3)
    {
        SCOPED_TRACE(step);
        const Picture picture = drawn();
        keep(picture, step);
        EXPECT_EQ(picture.pixelWidth(), 1536);
        EXPECT_GE(coloursIn(picture, Rect::make(0, 0, 768, 1024)), 24u) << "a blank screen";
        ASSERT_TRUE(mark) << "the screen's mark is missing";
        ASSERT_TRUE(mark->window()) << "the mark is not in the window";
        for (auto view = mark; view; view = view->superview())
            EXPECT_FALSE(view->isHidden() || view->alpha() < 0.01) << "the mark is hidden";
        const Rect area = mark->convertRectToView(mark->bounds(), nullptr);
        EXPECT_GE(coloursIn(picture, area), markColours) << "nothing drawn where the mark lies";
    }

    TempDir m_data;
    ShopServer m_shop { TINGXI_SOURCE_DIR "/tools/shop_server/sample" };
    StoreLookupServer m_store { TINGXI_SOURCE_DIR "/tools/store_lookup/sample/store.json" };
    std::unique_ptr<FaceServiceStandIn> m_faces;
    std::shared_ptr<AppDelegate> m_delegate;
    int m_kept = 0;
};

TEST_F(CustomerRoadTest, AFirstLaunchFromTheSplashToTheInformationPages)
{
    // Launch on a fresh data folder: the splash over a stack whose root is the guide.
    m_delegate = std::make_shared<AppDelegate>();
    Application::shared().setDelegate(m_delegate);
    ASSERT_TRUE(Application::shared().finishLaunching());
    auto splash = std::dynamic_pointer_cast<StartViewController>(window()->rootViewController());
    ASSERT_TRUE(splash);
    ASSERT_FALSE(splash->view()->subviews().empty());
    expectShown("splash", splash->view()->subviews().front());

    // The guide, after the splash's second, swiped to its last page.
    advance(1.0);
    advance(1.0);
    auto guide = onTop<StartGuideViewController>();
    ASSERT_TRUE(guide);
    auto indicator = std::dynamic_pointer_cast<PageControl>(guide->view()->viewWithTag(101));
    ASSERT_TRUE(indicator);
    expectShown("guide", guide->startScrollView());
    for (int page = 1; page < 4; ++page)
        swipeLeft();
    EXPECT_EQ(guide->startScrollView()->contentOffset().x, 3 * 768);
    EXPECT_EQ(indicator->currentPage(), 3);

    // Its last button: the home screen.
    auto finish = std::dynamic_pointer_cast<Button>(window()->hitTest({ 475, 800 }));
    ASSERT_TRUE(finish) << "no button on the last page";
    tapOn(*finish);
    advance(1);
    auto home = onTop<MainViewController>();
    ASSERT_TRUE(home);
    EXPECT_FALSE(UserDefaults::standard().boolForKey(AppDelegate::kFirstLaunchKey));
    expectShown("home", home->boyBtn());

    // The try-on workspace, its photo menu up; the star models.
    tapOn(*home->boyBtn());
    ASSERT_TRUE(waitFor([&] { return onTop<TryGlassViewController>() && ActionSheet::visibleSheet(); }));
    auto tryOn = onTop<TryGlassViewController>();
    advance(1);
    expectShown("try-on workspace", tryOn->hostController()->view());
    {
        auto sheet = ActionSheet::visibleSheet();
        int starButton = -1;
        for (int i = 0; i < sheet->numberOfButtons(); ++i)
            if (sheet->buttonTitleAtIndex(i) == TryGlassViewController::kStarsChoice)
                starButton = i;
        ASSERT_GE(starButton, 0);
        tapOn(*sheet->buttonAtIndex(starButton));
    }
    advance(1);
    auto stars = onTop<StarsTableViewController>();
    ASSERT_TRUE(stars);
    ASSERT_TRUE(waitFor([&] { return !overlayUp() && !stars->tableView()->visibleCells().empty(); }))
        << "overlay " << overlayUp() << ", names " << stars->nameArr().size();
    expectShown("star models", stars->tableView());

    // A star's photo wall; a photo from it, into the crop editor and through it.
    tapOn(*stars->tableView()->visibleCells().front());
    advance(1);
    auto wall = onTop<WaterFlowViewController>();
    ASSERT_TRUE(wall);
    ASSERT_TRUE(waitFor([&] { return !wall->items().empty() && ImageDownloader::shared().pendingDownloadCount() == 0; }));
    advance(2);
    expectShown("photo wall", wall->items().front());
    tapOn(*wall->items().front());
    advance(1);
    EXPECT_EQ(onTop<TryGlassViewController>(), nullptr) << "the crop editor is on top";
    auto editorStack = std::dynamic_pointer_cast<NavigationController>(topStack());
    auto editor = editorStack ? std::dynamic_pointer_cast<ImageCropViewController>(editorStack->topViewController()) : nullptr;
    ASSERT_TRUE(editor);
    expectShown("crop editor", editor->view());
    tapOn(*editor->doneButton());
    advance(1);
    ASSERT_EQ(onTop<TryGlassViewController>(), tryOn);
    ASSERT_TRUE(tryOn->tryImgView()->picture());
    expectShown("the star's photo", tryOn->tryImgView(), 24);

    // A frame from the grid: its banner, and the frames fitted onto the faces.
    auto grid = std::dynamic_pointer_cast<GlassTableViewController>(tryOn->hostController()->contentViewControllerIfMade(0));
    ASSERT_TRUE(grid);
    ASSERT_TRUE(waitFor([&] { return !grid->collectionView()->visibleCells().empty(); }));
    tapOn(*grid->collectionView()->visibleCells().front());
    ASSERT_TRUE(waitFor([&] { return !overlayUp(); }, 60)) << "the fitting never ended";
    advance(3);
    EXPECT_TRUE(tryOn->haShiBie());
    ASSERT_FALSE(tryOn->tryImgView()->subviews().empty()) << "no frame placed on the faces";
    auto banner = tryOn->topWarningView();
    ASSERT_TRUE(banner);
    expectShown("banner and fitted frames", banner);
    // The service's guess of age and gender, in an alert; each face's alert is closed in turn.
    for (int face = 0; face < 8 && AlertView::visibleAlert(); ++face) {
        auto guess = AlertView::visibleAlert();
        ASSERT_GE(guess->numberOfButtons(), 1);
        tapOn(*guess->buttonAtIndex(0));
        advance(1);
    }
    EXPECT_FALSE(AlertView::visibleAlert());
    expectShown("frames on the faces", tryOn->tryImgView()->subviews().front());

    // The purchase route's dialog, the marketplace's button: the product page; back.
    tapOn(*banner->iconIgv());
    advance(1);
    std::shared_ptr<CustomAlertView> dialog;
    for (const auto& child : window()->subviews())
        if (auto alert = std::dynamic_pointer_cast<CustomAlertView>(child))
            dialog = alert;
    ASSERT_TRUE(dialog);
    expectShown("route dialog", dialog);
    ASSERT_FALSE(dialog->buttons().empty());
    tapOn(*dialog->buttons().front());
    advance(1);
    auto product = onTop<DetailWebViewController>();
    ASSERT_TRUE(product);
    ASSERT_TRUE(waitFor([&] { return !product->detailWeb()->isLoading() && !overlayUp(); }));
    expectShown("product page", product->view());
    auto productBack = std::dynamic_pointer_cast<Button>(product->navigationItem()->leftBarButtonItems().back()->customView());
    ASSERT_TRUE(productBack);
    tapOn(*productBack);
    advance(1);
    ASSERT_EQ(onTop<TryGlassViewController>(), tryOn);

    // Share: the sheet, a network, the post in the outbox.
    const ShareOutbox outbox(ShareOutbox::defaultRoot());
    const std::size_t postsBefore = outbox.posts().size();
    tapOn(*tryOn->shareButton());
    ASSERT_TRUE(waitFor([&] { return tryOn->shareSheet() && tryOn->shareSheet()->sheetViewController(); }));
    advance(1);
    auto sheetScreen = tryOn->shareSheet()->sheetViewController();
    ASSERT_FALSE(sheetScreen->targetButtons().empty());
    expectShown("share sheet", sheetScreen->view());
    tapOn(*sheetScreen->targetButtons().front());
    ASSERT_TRUE(waitFor([&] { return outbox.posts().size() == postsBefore + 1; })) << "no post in the outbox";

    // Back home, the about panel, one of its information pages.
    auto tryOnBack = std::dynamic_pointer_cast<Button>(tryOn->navigationItem()->leftBarButtonItems().back()->customView());
    ASSERT_TRUE(tryOnBack);
    tapOn(*tryOnBack);
    advance(1);
    ASSERT_EQ(onTop<MainViewController>(), home);
    tapOn(*home->aboutBtn());
    advance(1);
    auto about = onTop<SetupViewController>();
    ASSERT_TRUE(about);
    expectShown("about panel", about->btn1());
    tapOn(*about->btn2());
    advance(1);
    auto page = onTop<WebViewController>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return !page->introWeb()->isLoading() && !overlayUp(); }));
    ASSERT_TRUE(page->introWeb()->currentURL());
    EXPECT_EQ(page->introWeb()->currentURL()->absoluteString(), WebViewController::pageURL(page->num())->absoluteString());
    expectShown("information page", page->hahaLabel());
}

} // namespace
