/*
 * Drives the try-on screen through its fixture and checks several things: what the first entry
 * builds, the bar layout per system version, the source menu with and without a camera, the album
 * popover, the crop editor reached from the album or the star list, how large photographs are
 * shrunk for display, what re-entry keeps, the animated back pop and scaleToSize. Tests use real
 * taps and the visible action sheet where they can. Where a system picker or editor would answer,
 * they call the screen's delegate methods directly. Every test that shows the screen starts with
 * open(). On first entry this raises the menu, so tests that need no menu dismiss it through its
 * cancel entry.
 */
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TryOnScreenFixture.h"
#include "catalogue/MyHostViewController.h"
#include "catalogue/StarsTableViewController.h"
#include "catalogue/WaterFlowViewController.h"
#include "platform/graphics/ImageContext.h"
#include "platform/packages/ImagePickerController.h"
#include "platform/packages/PhotoGridViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "tryon/FaceplateCrop.h"
#include "tryon/NewBackButton.h"
#include "tryon/PhotoAreaSnapshot.h"
#include "tryon/TopWarningView.h"

namespace {

// The title button's expected normal colour: components 17, 121 and 247 over 255, with alpha 0.9.
// It is compared exactly, so any change in the screen's colour must be mirrored here.
const Color kAccent = Color::rgb(17 / 255.0, 121 / 255.0, 247 / 255.0, 0.9);

// The picker the screen would have been answered by.
std::shared_ptr<ImagePickerController> pickerOf(const TryGlassViewController& screen)
{
    // Yields null when no popover exists or its content is not an image picker, so callers assert
    // on the result before using it.
    return screen.popover() ? std::dynamic_pointer_cast<ImagePickerController>(screen.popover()->contentViewController())
                            : nullptr;
}

// Puts a glasses view (tag k) and its temples (k + 1000, k + 10000) on the photo, as a fitting does.
void placeFrames(TryGlassViewController& screen, int faces)
{
    // Each face k gets three 80 by 30 views, added in the order temple 1000+k, temple 10000+k,
    // then frame k, and spaced 100 points apart. For two faces the tags are 1000, 10000, 0, 1001,
    // 10001, 1.
    for (int k = 0; k < faces; ++k)
        for (int tag : { k + 1000, k + 10000, k }) {
            auto view = ImageView::create(Rect::make(100.0 * k, 100, 80, 30));
            view->setTag(tag);
            screen.tryImgView()->addSubview(view);
        }
    // Leaves the state a fitting would: moveTag 1 instead of the initial 152 and the recognised
    // flag on, so tests can see both being reset.
    screen.setMoveTag(1);
    screen.setHaShiBie(true);
}

TEST_F(TryOnScreenTest, TheFirstEntryBuildsTheBarTheStripAndThePhotoViewAndOpensTheMenu)
{
    open();
    auto photo = screen->tryImgView();
    ASSERT_TRUE(photo) << "the layout file fills the photo view outlet";
    EXPECT_EQ(photo->tag(), TryGlassViewController::kPhotoViewTag);
    // These rects assume the default 7.0 system on a 768-point-wide screen. The photo starts under
    // the 64-point bar and is 672 high, and the strip takes the remaining 288 points down to 1024.
    EXPECT_EQ(photo->frame(), Rect::make(0, 64, 768, 672));
    EXPECT_EQ(photo->superview(), screen->view());
    EXPECT_EQ(screen->moveTag(), 152);
    EXPECT_FALSE(screen->haShiBie());

    const auto& strip = screen->hostController();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->view()->frame(), Rect::make(0, 736, 768, 288));
    EXPECT_EQ(strip->listArr(), sampleTitles());
    // The strip's delegate must be the screen itself, compared as raw pointers through the
    // PeiDaiDelegate base.
    EXPECT_EQ(strip->MIdDelegate().get(), static_cast<PeiDaiDelegate*>(screen.get()));

    const auto item = screen->navigationItem();
    auto title = std::dynamic_pointer_cast<Button>(item->titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title, screen->titleButton());
    EXPECT_EQ(title->frame(), Rect::make(0, 2, 100, 42));
    EXPECT_EQ(title->title(ControlState::Normal), "选照片");
    EXPECT_EQ(title->titleColor(ControlState::Normal), kAccent);
    EXPECT_TRUE(title->titleColor(ControlState::Highlighted).has_value());

    // With the fixture's default source availability, the first entry's menu has three entries,
    // has no camera entry and ends with cancel.
    EXPECT_EQ(menuTitles(), (std::vector<std::string> { "选择偶像模特", "相册", "取消" }));
}

// One system version's expectations: the widths of the fixed spaces before the back and share
// buttons, the strip and photo frames in their superview, and whether the navigation bar has a
// tint colour.
struct BarCase {
    const char* version;
    double backSpace;
    double shareSpace;
    Rect strip;
    Rect photo;
    bool tinted;
};

// Names the case in test listings.
[[maybe_unused]] void PrintTo(const BarCase& c, std::ostream* out)
{
    *out << (std::string("system ") + c.version);
}

class TryOnBarTest : public TryOnScreenTest, public testing::WithParamInterface<BarCase> {
protected:
    // SetUp reads this hook before the screen is created, so each parameter builds the screen
    // under its own version.
    std::string systemVersion() const override { return GetParam().version; }
};

TEST_P(TryOnBarTest, BackAndShareButtonsSitBehindTheirSpacesAndTheStripUnderThePhoto)
{
    open();
    const auto item = screen->navigationItem();
    const auto& left = item->leftBarButtonItems();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_TRUE(left[0]->isFixedSpace());
    EXPECT_EQ(left[0]->width(), GetParam().backSpace);
    auto back = std::dynamic_pointer_cast<Button>(left[1]->customView());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frame(), Rect::make(0, 3, 70, 40));
    EXPECT_TRUE(samePixels(back->backgroundPicture(ControlState::Normal), Picture::named("bt_back_up")));

    const auto& right = item->rightBarButtonItems();
    ASSERT_EQ(right.size(), 2u);
    EXPECT_TRUE(right[0]->isFixedSpace());
    EXPECT_EQ(right[0]->width(), GetParam().shareSpace);
    auto share = std::dynamic_pointer_cast<Button>(right[1]->customView());
    ASSERT_TRUE(share);
    EXPECT_EQ(share, screen->shareButton());
    EXPECT_EQ(share->frame(), Rect::make(0, 3, 34, 40));
    EXPECT_TRUE(samePixels(share->backgroundPicture(ControlState::Normal), Picture::named("bt_share_up")));

    EXPECT_EQ(screen->hostController()->view()->frame(), GetParam().strip);
    // Under 7.0 the photo frame itself starts at y 64, while under 6.1 it starts at 0. The check
    // below shows that both land on the same window rect.
    EXPECT_EQ(screen->tryImgView()->frame(), GetParam().photo);
    // The photo area lies directly under the bar on screen either way.
    const Rect onScreen = screen->tryImgView()->convertRectToView(screen->tryImgView()->bounds(), nullptr);
    EXPECT_EQ(onScreen, Rect::make(0, 64, 768, 672));
    EXPECT_EQ(navigation->navigationBar()->tintColor().has_value(), GetParam().tinted);
}

// The two versions differ in their spaces (-15 and -2 against 0 and 7), in frame origins by the
// 64-point bar, and in bar tint, which only 6.1 has.
INSTANTIATE_TEST_SUITE_P(Versions, TryOnBarTest,
    testing::Values(BarCase { "7.0", -15, -2, Rect::make(0, 736, 768, 288), Rect::make(0, 64, 768, 672), false },
        BarCase { "6.1", 0, 7, Rect::make(0, 672, 768, 288), Rect::make(0, 0, 768, 672), true }));

// Whether the camera is reported available, the menu titles in order, and the index of cancel,
// which is the last title in both cases.
struct MenuCase {
    bool camera;
    std::vector<std::string> titles;
    int cancelIndex;
};

// Names the case in test listings.
[[maybe_unused]] void PrintTo(const MenuCase& c, std::ostream* out)
{
    *out << (c.camera ? "with a camera" : "without a camera");
}

class TryOnMenuTest : public TryOnScreenTest, public testing::WithParamInterface<MenuCase> { };

TEST_P(TryOnMenuTest, TheMenuOffersTheCameraOnlyWhereThereIsOneAndCancelsLast)
{
    const bool camera = GetParam().camera;
    // Installed before open() because the menu is built on entry. Every source counts as available
    // except the camera, which follows the case.
    screen->setSourceAvailability([camera](ImagePickerSourceType type) {
        return type != ImagePickerSourceType::Camera || camera;
    });
    open();
    auto sheet = ActionSheet::visibleSheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->title().has_value());
    EXPECT_EQ(menuTitles(), GetParam().titles);
    EXPECT_EQ(sheet->cancelButtonIndex(), GetParam().cancelIndex);
    EXPECT_EQ(sheet->window(), window) << "shown in the key window";

    // Cancel does nothing at all.
    chooseInMenu("取消");
    // Cancelling must leave no sheet, keep the screen on top, and create neither a popover nor a
    // presented controller.
    EXPECT_FALSE(ActionSheet::visibleSheet());
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_FALSE(screen->popover());
    EXPECT_FALSE(navigation->presentedViewController());
}

// An available camera adds a third entry before cancel, which moves the cancel index from 2 to 3.
INSTANTIATE_TEST_SUITE_P(Cameras, TryOnMenuTest,
    testing::Values(MenuCase { false, { "选择偶像模特", "相册", "取消" }, 2 },
        MenuCase { true, { "选择偶像模特", "相册", "拍照", "取消" }, 3 }));

TEST_F(TryOnScreenTest, TheMenuDrawsOverTheScreen)
{
    open();
    // Lets the sheet finish appearing before the window is rendered at scale 2.
    advance(1);
    const PixelBuffer before = Renderer::renderWindow(*window, 2).pixels();
    auto sheet = ActionSheet::visibleSheet();
    ASSERT_TRUE(sheet && sheet->box());
    const Rect box = sheet->box()->convertRectToView(sheet->box()->bounds(), nullptr);
    // The box is drawn opaque in the middle of the window, with its texts as dark pixels.
    int dark = 0;
    // Box coordinates are in points, so they are doubled to index the scale-2 pixels. A red value
    // below 120 counts as dark, and more than 100 dark pixels shows text drawn in the box.
    for (int y = int(box.minY() * 2); y < int(box.maxY() * 2); ++y)
        for (int x = int(box.minX() * 2); x < int(box.maxX() * 2); ++x)
            dark += before.at(x, y).r < 120 ? 1 : 0;
    EXPECT_GT(dark, 100);
    chooseInMenu("取消");
    advance(1);
    const PixelBuffer after = Renderer::renderWindow(*window, 2).pixels();
    // After cancel and another second, the render must differ, which shows that the sheet's
    // drawing is gone.
    EXPECT_NE(before.rgba, after.rgba);
}

TEST_F(TryOnScreenTest, ThePhotoAlbumOpensInAPopoverOverThePhotoAreaReplacingAShowingOne)
{
    open();
    chooseInMenu("相册");
    auto first = screen->popover();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isPopoverVisible());
    auto picker = pickerOf(*screen);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType(), ImagePickerSourceType::PhotoLibrary);
    EXPECT_EQ(picker->delegate().get(), static_cast<ImagePickerControllerDelegate*>(screen.get()));

    // Opening the album while a popover shows must dismiss that popover and create a fresh one.
    screen->openPhotoAlbum();
    EXPECT_FALSE(first->isPopoverVisible()) << "the showing popover goes first";
    ASSERT_NE(screen->popover(), first);
    EXPECT_TRUE(screen->popover()->isPopoverVisible());
}

TEST_F(TryOnScreenTest, APickedPhotographClearsThePlacedFramesResetsTheValuesAndOpensTheEditor)
{
    open();
    chooseInMenu("相册");
    auto picker = pickerOf(*screen);
    ASSERT_TRUE(picker);
    // Frames, a detail banner and a started fitting are set up before the pick, so the test can
    // tell which state the pick clears and which it keeps.
    placeFrames(*screen, 2);
    screen->showDetail("198.00", "TX-1", "1001", "a,b");
    screen->startPeiDai("glass/a.png");
    auto banner = screen->topWarningView();

    const Picture photo = facePhoto();
    // Calls the picker delegate directly with the original-image key, as the system picker would.
    screen->imagePickerController(*picker, { { kImagePickerOriginalImage, photo } });

    EXPECT_TRUE(screen->tryImgView()->subviews().empty());
    EXPECT_EQ(screen->moveTag(), 152);
    EXPECT_EQ(screen->tryImgView()->tag(), 151);
    EXPECT_FALSE(screen->haShiBie());
    EXPECT_TRUE(samePixels(screen->tryImgView()->picture(), photo));
    EXPECT_FALSE(screen->popover()->isPopoverVisible());
    // What belongs to the frame stays.
    EXPECT_EQ(banner->superview(), screen->view());
    EXPECT_EQ(screen->imgName(), "glass/a.png");
    EXPECT_EQ(screen->nowID(), "1001");

    auto editor = cropEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(samePixels(editor->image(), photo));
    EXPECT_EQ(navigation->presentedViewController()->modalPresentationStyle(), ModalPresentationStyle::FormSheet);
    // The editor's initial crop comes from FaceplateCrop for the photo's size, and its first
    // custom aspect is the screen's own entry.
    EXPECT_EQ(editor->cropRect(), FaceplateCrop::initialCropRect(photo.size()));
    ASSERT_FALSE(editor->customAspects().empty());
    EXPECT_EQ(editor->customAspects().front().title, "试戴比例");
}

TEST_F(TryOnScreenTest, FinishingTheCropShowsTheCroppedPictureAndCancellingKeepsTheWholeOne)
{
    open();
    chooseInMenu("相册");
    const Picture photo = facePhoto();
    screen->imagePickerController(*pickerOf(*screen), { { kImagePickerOriginalImage, photo } });
    auto editor = cropEditor();
    ASSERT_TRUE(editor);
    // Cancelling the editor must keep the whole photograph in the photo view.
    screen->imageCropViewControllerDidCancel(*editor);
    advance(1);
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_TRUE(samePixels(screen->tryImgView()->picture(), photo));

    screen->openEditor();
    editor = cropEditor();
    ASSERT_TRUE(editor);
    // A 120 by 105 crop taken at 10,10 and handed back as the editor's result must be exactly what
    // the photo view then shows.
    const Picture cropped = *photo.cropped(Rect::make(10, 10, 120, 105));
    screen->imageCropViewController(*editor, cropped);
    advance(1);
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_TRUE(samePixels(screen->tryImgView()->picture(), cropped));
}

// The face photograph enlarged to a camera's size.
Picture cameraSizedPhoto(const Picture& photo, Size size)
{
    // Draws the photograph stretched over the whole rect, so the result has the requested size in
    // points at scale 1.
    ImageContext context(size, true, 1);
    context.canvas().drawPicture(photo, Rect { { 0, 0 }, size });
    return context.takePicture();
}

// How many colour values of two pictures of one size differ by more than `tolerance`.
int valuesApart(const PixelBuffer& a, const PixelBuffer& b, int tolerance)
{
    // Walks a's buffer channel by channel, so both buffers must be the same size; the caller
    // asserts this first. With tolerance 1, values that differ by 1 still count as equal.
    int apart = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i)
        apart += std::abs(int(a.rgba[i]) - int(b.rgba[i])) > tolerance ? 1 : 0;
    return apart;
}

TEST_F(TryOnScreenTest, ALargePhotographIsKeptAtTheSizeItIsShownAtAndTheEditorGetsItWhole)
{
    open();
    chooseInMenu("相册");
    const Picture large = cameraSizedPhoto(facePhoto(), { 2400, 1800 });
    // What the photo area showed when the photo view held the whole photograph.
    screen->tryImgView()->setPicture(large);
    // The baseline is a scale-2 snapshot of the photo area while the photo view holds the full
    // 2400 by 1800 picture.
    const PixelBuffer wholeShown = PhotoAreaSnapshot::take(*screen->view(), 2)->pixels();

    screen->imagePickerController(*pickerOf(*screen), { { kImagePickerOriginalImage, large } });
    auto editor = cropEditor();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->image());
    // The editor must get the very bitmap that was picked, not a shrunk copy.
    EXPECT_TRUE(editor->image()->sharesBitmapWith(large)) << "the editor crops the photograph itself";
    const auto shown = screen->tryImgView()->picture();
    ASSERT_TRUE(shown);
    // Fitted into 768 x 672 points at scale 2.
    EXPECT_EQ(shown->pixelWidth(), 1536);
    EXPECT_EQ(shown->pixelHeight(), 1152);
    EXPECT_EQ(shown->size(), (Size { 768, 576 }));
    const PixelBuffer copyShown = PhotoAreaSnapshot::take(*screen->view(), 2)->pixels();
    ASSERT_EQ(copyShown.rgba.size(), wholeShown.rgba.size());
    // The shrunk copy must render the same as the full photograph, within one step per channel.
    EXPECT_EQ(valuesApart(copyShown, wholeShown, 1), 0) << "the shared picture looks the same";

    // The crop comes back at full size and is kept at the size it is shown at too.
    editor->setCropRect(Rect::make(300, 200, 1600, 1400));
    // Dropping the local strong reference means expiry can only happen if nothing else keeps the
    // closed editor.
    const std::weak_ptr<ImageCropViewController> closed = editor;
    editor->done();
    editor.reset();
    advance(1);
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_TRUE(closed.expired()) << "the closed editor and the photograph it holds are let go";
    ASSERT_TRUE(screen->tryImgView()->picture());
    EXPECT_EQ(screen->tryImgView()->picture()->pixelWidth(), 1536);
    EXPECT_EQ(screen->tryImgView()->picture()->pixelHeight(), 1344);
}

TEST_F(TryOnScreenTest, TheStarRoadEndsInTheEditorOnceTheScreenIsBackOnTop)
{
    open();
    chooseInMenu("选择偶像模特");
    // The star-model entry pushes the star list, whose names arrive from the sample shop server.
    auto list = std::dynamic_pointer_cast<StarsTableViewController>(navigation->topViewController());
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return !list->nameArr().empty() && !list->nameArr()[0].empty(); }));
    list->didSelectRow(*list->tableView(), IndexPath { 0, 0 });
    advance(1);
    auto wall = std::dynamic_pointer_cast<WaterFlowViewController>(navigation->topViewController());
    ASSERT_TRUE(wall);
    const auto& items = wall->items();
    // Each pass moves the hand clock 0.1 s so that timers can fire while the run loop serves
    // downloads. The wait ends once items exist and no download is pending.
    ASSERT_TRUE(waitFor([&] {
        RunLoop::main().advance(0.1);
        return !items.empty() && ImageDownloader::shared().pendingDownloadCount() == 0;
    }));
    // Lets the remaining animations settle before the frames are placed and an item is tapped.
    advance(2);
    ASSERT_FALSE(items.empty());
    // The frames are placed only now, so the test shows that tapping an item clears them.
    placeFrames(*screen, 1);
    const auto handed = items[0]->picture();

    // Tapping the first item must bring the stack back to [home, try-on], show the item's picture,
    // and raise the editor over the screen.
    tapOn(*items[0]);
    EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<ViewController>> { home, screen }));
    EXPECT_TRUE(samePixels(screen->tryImgView()->picture(), handed));
    EXPECT_TRUE(screen->tryImgView()->subviews().empty());
    EXPECT_FALSE(screen->haShiBie());
    auto editor = cropEditor();
    ASSERT_TRUE(editor) << "the editor comes up over the try-on screen";
    EXPECT_TRUE(samePixels(editor->image(), handed));
}

TEST_F(TryOnScreenTest, APhotoHandedBackWhileOnTopOpensTheEditorAtOnce)
{
    open();
    // The screen is already on top here, so handing it a photo opens the editor without waiting.
    screen->writePhoto(facePhoto());
    EXPECT_TRUE(cropEditor());
}

TEST_F(TryOnScreenTest, LaterEntriesOpenNoMenuAndKeepThePhotoTheFramesAndTheFirstStrip)
{
    open();
    chooseInMenu("取消");
    const Picture photo = facePhoto();
    screen->tryImgView()->setPicture(photo);
    placeFrames(*screen, 1);
    const auto strip = screen->hostController();

    auto back = std::dynamic_pointer_cast<Button>(screen->navigationItem()->leftBarButtonItems().at(1)->customView());
    ASSERT_TRUE(back);
    // A real tap on the back button pops to home; the later open() is a second entry.
    tapOn(*back);
    EXPECT_EQ(navigation->topViewController(), home);
    advance(1);
    // The home screen hides the bar.
    navigation->setNavigationBarHidden(true, false);

    // A new host array is set before re-entry to show that the strip is built only once.
    screen->setHostArr(Json::array({ "其它" }));
    open();
    EXPECT_FALSE(ActionSheet::visibleSheet());
    EXPECT_FALSE(navigation->isNavigationBarHidden()) << "the screen shows the bar again";
    // The same strip object keeps the first titles while hostArr holds the new array.
    EXPECT_EQ(screen->hostController(), strip);
    EXPECT_EQ(strip->listArr(), sampleTitles());
    EXPECT_EQ(screen->hostArr(), Json::array({ "其它" }));
    EXPECT_TRUE(samePixels(screen->tryImgView()->picture(), photo));
    // The three views placed for one face survive re-entry.
    EXPECT_EQ(screen->tryImgView()->subviews().size(), 3u);
}

TEST_F(TryOnScreenTest, TheBackButtonPopsWithAnimation)
{
    open();
    chooseInMenu("取消");
    auto back = std::dynamic_pointer_cast<Button>(screen->navigationItem()->leftBarButtonItems().at(1)->customView());
    ASSERT_TRUE(back);
    tapOn(*back);
    EXPECT_EQ(navigation->topViewController(), home);
    // Right after the tap the home screen is already on top, but the screen's view stays in the
    // navigation view until the transition ends.
    EXPECT_EQ(screen->view()->superview(), navigation->view()) << "still sliding out";
    advance(NavigationController::kTransitionDuration + 0.1);
    EXPECT_EQ(screen->view()->superview(), nullptr);
}

TEST_F(TryOnScreenTest, ScaleToSizeRedrawsThePictureAtScaleOne)
{
    // At scale 2 the 40 by 20 pixel buffer is 20 by 10 points, red on the left half and blue on
    // the right.
    PixelBuffer pixels(40, 20);
    pixels.fill(Rect::make(0, 0, 20, 20), { 255, 0, 0, 255 });
    pixels.fill(Rect::make(20, 0, 20, 20), { 0, 0, 255, 255 });
    const Picture scaled = TryGlassViewController::scaleToSize(Picture::fromPixels(pixels, 2), { 4, 2 });
    EXPECT_EQ(scaled.scale(), 1);
    EXPECT_EQ(scaled.size(), (Size { 4, 2 }));
    const PixelBuffer out = scaled.pixels();
    // At scale 1 and 4 by 2, pixel (0,1) comes from the red half and pixel (3,0) from the blue
    // half.
    EXPECT_EQ(out.at(0, 1), (Rgba8 { 255, 0, 0, 255 }));
    EXPECT_EQ(out.at(3, 0), (Rgba8 { 0, 0, 255, 255 }));
}

} // namespace
