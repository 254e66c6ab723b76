/*
 * Checks KQUtil helpers, and Util's getExecuteHUD, against a key window on a hand-run clock. It
 * covers progress overlays, toasts, borders, labels, tables, text and date conversion, picture
 * scaling, cached entries and document paths. Overlays from KQUtil go on the key window whatever
 * view is passed, while getExecuteHUD's goes on the view itself; RecordingDelegate counts each
 * dismissal. Tests that change process-wide state, such as TZ, the UserDefaults path or
 * XDG_DOCUMENTS_DIR, put it back before returning.
 */
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageContext.h"
#include "platform/packages/ProgressOverlay.h"
#include "platform/packages/Toast.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "services/KQUtil.h"
#include "services/Util.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowFixture.h"

namespace {

// A key window with a screen in it, on a hand-driven clock.
class KQUtilTest : public WindowFixture {
protected:
    // Each test gets a fresh ViewController as root, so screen->view() sits inside the key window
    // that the overlays cover.
    void prepareWindow() override
    {
        screen = ViewController::create();
        window->setRootViewController(screen);
    }

    // Looks only at direct subviews, so a toast nested deeper is not counted.
    [[nodiscard]] std::vector<std::shared_ptr<Toast>> toastsIn(const View& view) const
    {
        std::vector<std::shared_ptr<Toast>> toasts;
        for (const auto& subview : view.subviews())
            if (auto toast = std::dynamic_pointer_cast<Toast>(subview))
                toasts.push_back(toast);
        return toasts;
    }

    std::shared_ptr<ViewController> screen;
};

// Counts how many overlays were hidden through the delegate.
class RecordingDelegate : public ProgressOverlayDelegate {
public:
    void progressOverlayWasHidden(ProgressOverlay&) override { ++hidden; }
    int hidden = 0;
};

TEST_F(KQUtilTest, OverlaysCoverTheKeyWindowWhicheverViewIsPassed)
{
    auto small = View::create(Rect::make(10, 10, 50, 50));
    screen->view()->addSubview(small);
    auto delegate = std::make_shared<RecordingDelegate>();

    // The overlay ignores the 50×50 view: it covers the whole window and sits above the window's
    // other subviews, and the small view gets no children.
    KQUtil::addProgressHUBInView(small, std::nullopt, delegate);
    const auto overlays = ProgressOverlay::allOverlays(*window);
    ASSERT_EQ(overlays.size(), 1U);
    EXPECT_EQ(overlays[0]->frame(), window->bounds());
    EXPECT_EQ(window->subviews().back(), overlays[0]);
    EXPECT_EQ(overlays[0]->delegate().lock(), delegate);
    EXPECT_TRUE(overlays[0]->isShowing());
    EXPECT_TRUE(small->subviews().empty());
}

TEST_F(KQUtilTest, OneRemovalFromAnyScreenTakesEveryOverlayOfTheKeyWindow)
{
    auto other = ViewController::create();
    auto delegate = std::make_shared<RecordingDelegate>();
    // The photo wall's own overlay sits on its view and is not the helpers' business.
    auto ownView = View::create(Rect::make(0, 0, 300, 300));
    screen->view()->addSubview(ownView);
    auto own = ProgressOverlay::showOn(ownView, false);

    KQUtil::addProgressHUBInView(screen->view(), std::nullopt, delegate);
    KQUtil::addProgressHUBInView(screen->view(), "人脸识别中", delegate);
    // Only the two helper overlays count; own sits on ownView, not on the window.
    ASSERT_EQ(ProgressOverlay::allOverlays(*window).size(), 2U);

    // The view passed need not be in the window: other's view was never shown, yet both overlays
    // go and the delegate hears once for each.
    KQUtil::removeProgressHUB(other->view());
    EXPECT_TRUE(ProgressOverlay::allOverlays(*window).empty());
    EXPECT_EQ(delegate->hidden, 2);
    EXPECT_EQ(own->superview(), ownView);
    EXPECT_TRUE(own->isShowing());

    // Nothing left to remove: nothing happens.
    KQUtil::removeProgressHUB(screen->view());
    EXPECT_EQ(delegate->hidden, 2);
}

TEST_F(KQUtilTest, OverlayTakesTouchesMeantForTheScreenUntilRemoved)
{
    int taps = 0;
    // The button spans x 100–300 and y 100–160, so the point (200, 130) is inside it.
    auto button = Button::create(Rect::make(100, 100, 200, 60));
    button->addTarget([&](Control&) { ++taps; }, ControlEvent::TouchUpInside);
    screen->view()->addSubview(button);

    KQUtil::addProgressHUBInView(screen->view(), std::nullopt, {});
    // Moves the clock one second so the overlay's dimming is in place before the render.
    RunLoop::main().advance(1);
    const PixelBuffer pixels = Renderer::renderWindow(*window, 1).pixels();
    // Pixel (5,5) is far from the button, so its colour comes only from the screen and the
    // overlay.
    EXPECT_LT(pixels.at(5, 5).r, 230) << "the window is dimmed";
    window->tap({200, 130});
    // The overlay takes the tap while it is up.
    EXPECT_EQ(taps, 0);

    KQUtil::removeProgressHUB(screen->view());
    window->tap({200, 130});
    EXPECT_EQ(taps, 1);
}

TEST_F(KQUtilTest, OverlayLabelIsTheTranslationTheTextOrNothing)
{
    struct Case {
        std::optional<std::string> text;
        std::optional<std::string> label;
    };
    // No text gives no label at all, "webfail" has a translation and shows it, and other text is
    // shown as given. Each case removes its overlay, so back() is always this case's.
    for (const Case& c : {Case{std::nullopt, std::nullopt}, Case{"人脸识别中", "人脸识别中"}, Case{"webfail", "网络请求失败"}}) {
        KQUtil::addProgressHUBInView(screen->view(), c.text, {});
        const auto overlay = ProgressOverlay::allOverlays(*window).back();
        EXPECT_EQ(overlay->labelText(), c.label) << c.text.value_or("(none)");
        EXPECT_EQ(overlay->label() != nullptr, c.label.has_value());
        KQUtil::removeProgressHUB(screen->view());
    }
}

TEST_F(KQUtilTest, ToastShowsTheTranslationOrTheTextCentredLowForThreeSeconds)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    for (const Case& c : {Case{"webfail", "网络请求失败"}, Case{"网络异常", "网络异常"}}) {
        auto view = screen->view();
        KQUtil::toast(c.text, view);
        auto toasts = toastsIn(*view);
        ASSERT_EQ(toasts.size(), 1U);
        EXPECT_EQ(toasts[0]->text(), c.shown);
        EXPECT_EQ(toasts[0]->center(), (Point{384, 800}));
        EXPECT_DOUBLE_EQ(toasts[0]->duration(), 3.0);

        // At 2.9 seconds the three-second toast is still up; 0.15 more reaches 3.05 and it is
        // gone, which also leaves the next case with exactly one toast.
        RunLoop::main().advance(2.9);
        EXPECT_EQ(toastsIn(*view).size(), 1U);
        RunLoop::main().advance(0.15);
        EXPECT_TRUE(toastsIn(*view).empty()) << c.text;
    }
}

TEST_F(KQUtilTest, BorderIsOnePointOfLightGrey)
{
    auto view = View::create(Rect::make(0, 0, 20, 20));
    view->setBackgroundColor(Color::whiteColor());
    KQUtil::setBorderforView(view);
    // 213/255 is about 0.835294 for each channel.
    EXPECT_NEAR(view->borderColor().red, 0.835294, 1e-6);
    EXPECT_EQ(view->borderColor(), Color::rgb(213 / 255.0, 213 / 255.0, 213 / 255.0, 1));
    EXPECT_DOUBLE_EQ(view->borderWidth(), 1.0);

    // At scale 1 the one-point border covers pixel column 0, while the centre keeps the white
    // background.
    const PixelBuffer pixels = Renderer::render(*view, 1).pixels();
    EXPECT_EQ(pixels.at(0, 10), (Rgba8{213, 213, 213, 255}));
    EXPECT_EQ(pixels.at(10, 10), (Rgba8{255, 255, 255, 255}));
}

TEST(KQUtilTextTest, LocalizedTextFallsBackToTheTextItself)
{
    EXPECT_EQ(KQUtil::getLocalized("webfail"), "网络请求失败");
    EXPECT_EQ(KQUtil::getLocalized("网络异常"), "网络异常");
    EXPECT_EQ(KQUtil::getLocalized(""), "");
    // For "Cancel" the answer matches Util::getLocalized.
    EXPECT_EQ(KQUtil::getLocalized("Cancel"), Util::getLocalized("Cancel"));
}

// Pins the process's time zone for one test.
class TimeZone {
public:
    // Sets TZ and calls tzset so local-time conversion uses the zone; the destructor restores the
    // old value, or unsets TZ if there was none.
    explicit TimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was unset, which tells the destructor to unset it rather than set it.
    std::optional<std::string> m_old;
};

TEST(KQUtilTextTest, DotNetDatesReadAsLocalMinutes)
{
    struct Case {
        const char* zone;
        const char* text;
        const char* date;
    };
    // 1388534459999 ms is 59.999 seconds into the first case's minute, and cutting to whole
    // seconds and then minutes keeps it there. 1388534460000 is 60 seconds on and gives the next
    // minute. The "+0800" in the text has no effect; TZ decides, so "CST-8", eight hours ahead of
    // UTC, shows 08:00. Text with no number reads as time zero.
    for (const Case& c : {
             Case{"UTC", "/Date(1388534400000+0800)/", "2014-01-01 00:00"},
             Case{"UTC", "/Date(1388534459999+0800)/", "2014-01-01 00:00"}, // whole seconds, then minutes
             Case{"UTC", "/Date(1388534460000+0800)/", "2014-01-01 00:01"},
             Case{"UTC", "1388534400000", "2014-01-01 00:00"},
             Case{"UTC", "/Date(1388534400000)/", "2014-01-01 00:00"}, // ")/" stays, after the number
             Case{"UTC", "no date", "1970-01-01 00:00"},
             Case{"CST-8", "/Date(1388534400000+0800)/", "2014-01-01 08:00"}, // the device's zone, not the text's
         }) {
        // Built inside the loop so each case sets TZ and restores it before the next.
        TimeZone zone(c.zone);
        EXPECT_EQ(KQUtil::getmfDateFromDotNetJSONString(c.text), c.date) << c.zone << " " << c.text;
    }
}

TEST(KQUtilPictureTest, ImageWithImageSimpleStretchesToTheSizeAtScaleOne)
{
    PixelBuffer red(100, 50);
    red.fill(Rect::make(0, 0, 100, 50), Rgba8{255, 0, 0, 255});
    const Picture source = Picture::fromPixels(red, 2);

    // The size is taken in points at scale 1, so the pixel size equals it; the picture is
    // stretched to fill it, and even the corner pixel (19,29) stays red.
    const Picture scaled = KQUtil::imageWithImageSimple(source, {20, 30});
    EXPECT_EQ(scaled.size(), (Size{20, 30}));
    EXPECT_DOUBLE_EQ(scaled.scale(), 1);
    EXPECT_EQ(scaled.pixelWidth(), 20);
    EXPECT_EQ(scaled.pixelHeight(), 30);
    EXPECT_EQ(scaled.pixels().at(10, 15), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(scaled.pixels().at(19, 29), (Rgba8{255, 0, 0, 255}));
}

TEST(KQUtilLabelTest, AutoSizeLabelKeepsTheWidthAndTakesTheTextsHeight)
{
    auto label = Label::create();
    const std::string text(60, 'x');
    // The origin and width are kept, and the height becomes the text's measured height in the
    // 17-point system font with character wrapping at width 100. Sixty characters need more than
    // one line, so the height exceeds one line height.
    KQUtil::autoSizeLabel(label, text, Rect::make(10, 20, 100, 1000));
    EXPECT_EQ(label->frame().origin, (Point{10, 20}));
    EXPECT_DOUBLE_EQ(label->frame().width(), 100);
    EXPECT_DOUBLE_EQ(label->frame().height(),
        TextLayout::measure(text, Font::systemFont(17), {100, 1000}, LineBreakMode::CharWrap, 0).height);
    EXPECT_GT(label->frame().height(), Font::systemFont(17).lineHeight());
    EXPECT_EQ(label->numberOfLines(), 0);
    EXPECT_EQ(label->lineBreakMode(), LineBreakMode::CharWrap);
    EXPECT_EQ(label->font(), Font::systemFont(17));
    EXPECT_EQ(label->text(), text);

    // No text measures nothing; the rectangle's width stays.
    KQUtil::autoSizeLabel(label, std::nullopt, Rect::make(0, 0, 80, 40));
    // Without text the height drops to 0.
    EXPECT_EQ(label->frame(), Rect::make(0, 0, 80, 0));
}

TEST(KQUtilTableTest, ExtraCellLinesHideBehindAnEmptyClearFooter)
{
    auto table = TableView::create(Rect::make(0, 0, 300, 400));
    // An empty, clear footer view ends the table, so no lines are drawn for cells that do not
    // exist.
    KQUtil::setExtraCellLineHidden(table);
    ASSERT_TRUE(table->tableFooterView());
    EXPECT_TRUE(table->tableFooterView()->subviews().empty());
    EXPECT_TRUE(table->tableFooterView()->backgroundColor().isClear());
}

TEST(KQUtilStoreTest, CacheEntriesGoThroughTheUserDefaults)
{
    TempDir dir;
    UserDefaults::setStandardPath(dir / "defaults.sqlite");

    // Stored under "detail-" + first + "-" + second, here "detail-3-7"; swapping the numbers gives
    // a different key with nothing in it.
    KQUtil::saveCache(3, 7, Json("白色"));
    EXPECT_EQ(UserDefaults::standard().stringForKey("detail-3-7"), "白色");
    EXPECT_EQ(KQUtil::getCache(3, 7), Json("白色"));
    EXPECT_FALSE(KQUtil::getCache(7, 3));

    EXPECT_FALSE(KQUtil::getImg(1, 2));
    PixelBuffer dot(2, 2);
    // getImg(1, 2) decodes the PNG data under "img-1-2"; data that is not a picture, as under
    // "img-1-3", gives nothing.
    UserDefaults::standard().setData(Picture::fromPixels(dot).encodePNG(), "img-1-2");
    ASSERT_TRUE(KQUtil::getImg(1, 2));
    EXPECT_EQ(KQUtil::getImg(1, 2)->size(), (Size{2, 2}));
    UserDefaults::standard().setData("not a picture", "img-1-3");
    EXPECT_FALSE(KQUtil::getImg(1, 3));

    // Resets the path so later tests do not use the temporary store.
    UserDefaults::setStandardPath({});
}

TEST(KQUtilFileTest, DocumentPathsAndTheMissingNetworkStatus)
{
    TempDir dir;
    const char* old = std::getenv("XDG_DOCUMENTS_DIR");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    // Points the documents directory at the temporary one; the old value is restored at the end.
    setenv("XDG_DOCUMENTS_DIR", dir.path().c_str(), 1);

    // getDirectoryPath and createDirectory create the directories, nested ones included;
    // getFilePath only builds the path.
    const std::string made = KQUtil::getDirectoryPath("a/b");
    EXPECT_EQ(made, (dir / "a/b").string());
    EXPECT_TRUE(std::filesystem::is_directory(made));
    EXPECT_EQ(KQUtil::createDirectory("c"), (dir / "c").string());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "c"));
    EXPECT_EQ(KQUtil::getFilePath("x.txt"), dir.path().string() + "/x.txt");
    EXPECT_FALSE(std::filesystem::exists(dir / "x.txt"));

    // A file in the way: the path still comes back.
    std::filesystem::create_directories(dir / "d");
    { std::ofstream(dir / "d" / "f") << "x"; }
    // "d/f" is a file, so no directory can be made there, yet the path still comes back.
    EXPECT_EQ(KQUtil::getDirectoryPath("d/f"), (dir / "d/f").string());

    // No network status is reported.
    EXPECT_FALSE(KQUtil::currentNetWorkStatusString());

    if (saved)
        setenv("XDG_DOCUMENTS_DIR", saved->c_str(), 1);
    else
        unsetenv("XDG_DOCUMENTS_DIR");
}

TEST_F(KQUtilTest, ExecuteHUDShowsALabelledOverlayWhileTheTaskRuns)
{
    auto view = screen->view();
    auto delegate = std::make_shared<RecordingDelegate>();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();

    // The task blocks on the future, yet getExecuteHUD returns, so the task runs off the calling
    // thread while the overlay shows.
    auto overlay = Util::getExecuteHUD(view, delegate, "webfail", [released] { released.wait(); });
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->superview(), view);
    EXPECT_EQ(overlay->delegate().lock(), delegate);
    EXPECT_EQ(overlay->labelText(), "网络请求失败");
    EXPECT_EQ(overlay->labelFont(), Util::getFont(14));
    EXPECT_EQ(overlay->minSize(), (Size{100, 100}));
    EXPECT_TRUE(overlay->isShowing());

    release.set_value();
    // Each pass moves the clock 0.05 seconds so the overlay can finish hiding once the task ends;
    // the loop stops when the delegate has heard of it once.
    ASSERT_TRUE(RunLoop::main().runUntil([&] {
        RunLoop::main().advance(0.05);
        return delegate->hidden == 1;
    }, 10));
    EXPECT_FALSE(overlay->isShowing());
}

}
