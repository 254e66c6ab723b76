/*
 * Tests the image crop editor and the crop geometry it relies on. A fixture puts the editor at the
 * root of a navigation controller and gives it a generated four-colour picture. The tests then set
 * crop rectangles, drag with a simulated finger, pick aspect entries or press the bar buttons, and
 * read the result three ways: from the editor's crop rectangle, from the overlay's frames, and
 * from rendered or cropped pixels. The CropGeometry tests call the static helpers directly,
 * including with extreme values, and check that each result is a finite rectangle inside the
 * picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/packages/CropGeometry.h"
#include "platform/packages/CropOverlayView.h"
#include "platform/packages/ImageCropViewController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "tests/support/DragFinger.h"
#include "tests/support/WindowFixture.h"

namespace {

// The four base colours. quarters() paints one per quarter, and sameColourFamily() compares pixels
// against them.
const Rgba8 kRed {255, 0, 0, 255};
const Rgba8 kGreen {0, 255, 0, 255};
const Rgba8 kBlue {0, 0, 255, 255};
const Rgba8 kYellow {255, 255, 0, 255};

// Four coloured quarters (red, green / blue, yellow), with a faint ramp inside each so that every
// pixel also tells where it came from.
Picture quarters(int width, int height, double scale = 1)
{
    PixelBuffer pixels(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Top-left is red, top-right green, bottom-left blue and bottom-right yellow. The
            // split uses integer halves, so with a width of 364 the columns 0 to 181 fall on the
            // left.
            Rgba8 colour = y < height / 2 ? (x < width / 2 ? kRed : kGreen) : (x < width / 2 ? kBlue : kYellow);
            // A channel that is 255 counts down by x % 64 and a channel that is 0 counts up by it,
            // so it stays within 192..255 or 0..63 and never crosses the 127 line that
            // sameColourFamily uses. For example, x = 70 in the red quarter gives b = 6.
            colour.b = static_cast<std::uint8_t>(colour.b == 255 ? 255 - x % 64 : x % 64);
            // The same ramp on green, driven by the row, so a pixel's row and column can both be
            // read back from its colour.
            colour.g = static_cast<std::uint8_t>(colour.g == 255 ? 255 - y % 64 : y % 64);
            pixels.set(x, y, colour);
        }
    }
    // scale is the number of pixels per point, so at scale 2 a 480 x 320 pixel buffer becomes a
    // 240 x 160 point picture.
    return Picture::fromPixels(pixels, scale);
}

// Compares red, green and blue only by which side of 127 each falls on, so the ramp from
// quarters() still matches its base colour. Alpha is not compared.
bool sameColourFamily(Rgba8 pixel, Rgba8 quarter)
{
    return (pixel.r > 127) == (quarter.r > 127) && (pixel.g > 127) == (quarter.g > 127)
        && (pixel.b > 127) == (quarter.b > 127);
}

// Keeps the last picture handed over on done and counts cancels, so tests can check which of the
// two calls happened and how often.
class RecordingCropDelegate : public ImageCropViewControllerDelegate {
public:
    void imageCropViewController(ImageCropViewController&, const Picture& croppedImage) override { cropped = croppedImage; }
    void imageCropViewControllerDidCancel(ImageCropViewController&) override { ++cancels; }

    std::optional<Picture> cropped;
    int cancels = 0;
};

// The editor as the root of a navigation controller filling the window: with a 364 x 272 picture
// it shows the picture at two points a pixel, at (20, 272) in the window.
class CropEditorTest : public WindowFixture {
protected:
    // The editor sits inside a navigation controller, whose bar holds the cancel, done and aspect
    // buttons that the tests press.
    void prepareWindow() override
    {
        editor = ImageCropViewController::create(quarters(364, 272));
        editor->setDelegate(delegate);
        navigation = NavigationController::create(editor);
        window->setRootViewController(navigation);
    }

    // The bar's buttons are placed when the window lays out.
    void press(const View& button)
    {
        window->layoutIfNeeded();
        tapOn(button);
    }

    void drag(Point from, Point to)
    {
        // The Ended touch at the end point finishes the gesture, so the next drag starts with a
        // fresh grab.
        dragFinger(*window, from, to, 4, 0.02);
        window->sendTouch(to, TouchPhase::Ended);
    }

    // This member is set at construction, so it already exists when prepareWindow hands it to the
    // editor.
    std::shared_ptr<RecordingCropDelegate> delegate = std::make_shared<RecordingCropDelegate>();
    std::shared_ptr<ImageCropViewController> editor;
    std::shared_ptr<NavigationController> navigation;
};

TEST_F(CropEditorTest, ShowsThePictureScaledToFitBelowTheBarOnADarkGround)
{
    // The crop is given in picture pixels and shown at two points each. On screen x is 20 + 2·100
    // = 220 and y is 272 + 2·60 = 392, with a size of 320 x 240.
    editor->setCropRect(Rect::make(100, 60, 160, 120));
    auto overlay = editor->overlayView();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->pictureFrame(), Rect::make(20, 272, 728, 544));
    EXPECT_EQ(overlay->cropFrame(), Rect::make(220, 392, 320, 240));

    // Rendering at scale 1 makes the shot's pixel coordinates equal to window points.
    const PixelBuffer shot = Renderer::renderWindow(*window, 1).pixels();
    // Ground, dimmed picture outside the crop, the picture's own colours inside it.
    EXPECT_LT(shot.at(10, 500).r, 40);
    // Point (60, 300) is picture pixel (20, 14). That lies in the red quarter but outside the
    // crop, so it is dimmed to a red between 60 and 140.
    const Rgba8 dimmedRed = shot.at(60, 300);
    EXPECT_GT(dimmedRed.r, 60);
    EXPECT_LT(dimmedRed.r, 140);
    // Point (300, 450) is picture pixel (140, 89), inside the crop and in the red quarter, so it
    // is undimmed. Point (500, 600) is pixel (240, 164), in the yellow quarter.
    EXPECT_TRUE(sameColourFamily(shot.at(300, 450), kRed));
    EXPECT_GT(shot.at(300, 450).r, 240);
    EXPECT_TRUE(sameColourFamily(shot.at(500, 600), kYellow));
    // The bar's buttons: cancel on the left, done at the right edge with the aspect menu beside it.
    EXPECT_EQ(editor->cancelButton()->currentTitle(), "取消");
    EXPECT_EQ(editor->doneButton()->currentTitle(), "完成");
    // A nullptr target converts each button's bounds to window coordinates, so the three buttons
    // can be compared in one space.
    EXPECT_LT(editor->cancelButton()->convertRectToView(editor->cancelButton()->bounds(), nullptr).maxX(), 200);
    EXPECT_GT(editor->doneButton()->convertRectToView(editor->doneButton()->bounds(), nullptr).minX(),
        editor->aspectButton()->convertRectToView(editor->aspectButton()->bounds(), nullptr).minX());
}

TEST_F(CropEditorTest, FingerMovesTheRectangleByItsInsideAndResizesItByEdgesAndCornersWithinThePicture)
{
    // The crop (100, 60, 160, 120) lies on screen at (220, 392, 320, 240): two points a unit, so the
    // 40-point minimum is 20 units.
    struct Case {
        const char* what;
        Point from;
        Point by;
        Rect expected;
    };
    // Offsets are in points and results in units, at two points a unit. The right edge moved by 30
    // points gains 15 units (width 175), and grabbing at 555 is 15 points right of that edge at
    // 540. The left edge moved by -150 units would reach x = -50, so it stops at 0 with the right
    // edge kept at 260. The top edge pushed down stops at a height of 20, so y = 180 - 20 = 160.
    // Moving the inside by (1000, -1000) clamps x to 364 - 160 = 204 and y to 0.
    const std::vector<Case> cases {
        {"inside moves", {380, 512}, {40, 20}, Rect::make(120, 70, 160, 120)},
        {"inside stops at the picture's corner", {380, 512}, {1000, -1000}, Rect::make(204, 0, 160, 120)},
        {"right edge", {540, 512}, {30, 0}, Rect::make(100, 60, 175, 120)},
        {"right edge grabbed from just outside", {555, 450}, {30, 0}, Rect::make(100, 60, 175, 120)},
        {"left edge stops at the picture", {220, 512}, {-300, 0}, Rect::make(0, 60, 260, 120)},
        {"top edge stops at the minimum", {380, 392}, {0, 1000}, Rect::make(100, 160, 160, 20)},
        {"bottom edge", {380, 632}, {0, -40}, Rect::make(100, 60, 160, 100)},
        {"bottom-right corner", {540, 632}, {20, 40}, Rect::make(100, 60, 170, 140)},
        {"top-left corner stops at the minimum", {220, 392}, {1000, 1000}, Rect::make(240, 160, 20, 20)},
        {"bottom-left corner stops at the picture", {220, 632}, {-1000, 1000}, Rect::make(0, 60, 260, 212)},
        {"far from the rectangle nothing moves", {100, 300}, {50, 50}, Rect::make(100, 60, 160, 120)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same rectangle, because the previous drag changed it.
        editor->setCropRect(Rect::make(100, 60, 160, 120));
        drag(c.from, {c.from.x + c.by.x, c.from.y + c.by.y});
        EXPECT_EQ(editor->cropRect(), c.expected);
        // The overlay's rectangle must stay in step with the editor's after each gesture.
        EXPECT_EQ(editor->overlayView()->cropRect(), c.expected);
    }
}

TEST_F(CropEditorTest, ADragFollowsTheFingerBackAfterMeetingAnEdge)
{
    editor->setCropRect(Rect::make(100, 60, 160, 120));
    // The finger ends 600 points right without lifting, far past the edge, so the origin stops at
    // 204.
    dragFinger(*window, {380, 512}, {380 + 600, 512}, 3, 0.02);
    EXPECT_EQ(editor->cropRect().origin.x, 204);
    // Back to where it started, and a little to the left: measured from the start, not the edge.
    window->sendTouch({370, 512}, TouchPhase::Moved);
    window->sendTouch({370, 512}, TouchPhase::Ended);
    EXPECT_EQ(editor->cropRect(), Rect::make(95, 60, 160, 120));
}

TEST_F(CropEditorTest, AspectMenuListsOriginalThenTheApplicationsEntriesThenCommonRatios)
{
    editor->setImage(quarters(1000, 2000));
    // This entry keeps the crop's origin and width and sets the height to 0.875 of the width.
    editor->setCustomAspects({{"faceplate", [](const Rect& crop, const Size&) {
                                   return Rect {crop.origin, {crop.width(), crop.width() * 0.875}};
                               }}});
    std::vector<std::string> titles;
    for (const auto& aspect : editor->aspectMenu())
        titles.push_back(aspect.title);
    const std::vector<std::string> expected {"原始比例", "faceplate", "正方形", "3:4", "4:3", "2:3", "3:2", "16:9", "9:16"};
    EXPECT_EQ(titles, expected);

    // The bar button opens the same list beside itself; a tap on "faceplate" applies it.
    editor->setCropRect(Rect::make(100, 100, 400, 200));
    press(*editor->aspectButton());
    auto sheet = editor->aspectSheet();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->numberOfButtons(), static_cast<int>(expected.size()));
    for (int i = 0; i < sheet->numberOfButtons(); ++i)
        EXPECT_EQ(sheet->buttonTitleAtIndex(i), expected[static_cast<std::size_t>(i)]);
    // Index 1 is the custom entry: a width of 400 gives a height of 350 from the same origin.
    tapOn(*sheet->buttonAtIndex(1));
    EXPECT_FALSE(editor->aspectSheet());
    EXPECT_EQ(editor->cropRect(), Rect::make(100, 100, 400, 350));

    // A tap outside the menu leaves the rectangle alone.
    press(*editor->aspectButton());
    ASSERT_TRUE(editor->aspectSheet());
    // A tap far from the menu, in window points, dismisses it without choosing an entry.
    window->tap({30, 1000});
    EXPECT_FALSE(editor->aspectSheet());
    EXPECT_EQ(editor->cropRect(), Rect::make(100, 100, 400, 350));
}

TEST_F(CropEditorTest, EveryAspectEntryKeepsTheResultInsideThePicture)
{
    // The picture is 1000 x 2000; menu indices as listed: original 0, faceplate 1, square 2, 3:4 3,
    // 4:3 4, 2:3 5, 3:2 6, 16:9 7, 9:16 8.
    editor->setImage(quarters(1000, 2000));
    editor->setCustomAspects({{"faceplate", [](const Rect& crop, const Size&) {
                                   return Rect {crop.origin, {crop.width(), crop.width() * 0.875}};
                               }}});
    struct Case {
        const char* what;
        Rect start;
        std::size_t entry;
        Rect expected;
    };
    // Each case traces as follows. The custom entry gives height 875, and y = 1800 would end at
    // 2675, so y moves up to 2000 - 875 = 1125. Square about the centre (300, 200) gives 400 x 400
    // with y = 0. 16:9 on width 1000 gives height 562.5 about y = 1000, so y = 718.75. Original
    // uses the picture's 1:2 shape, so 400 x 800 about y = 200 would start at -200 and is moved to
    // 0. 4:3 gives height 750 about y = 1000, so y = 625.
    const std::vector<Case> cases {
        {"faceplate near the bottom moves up to stay inside", Rect::make(0, 1800, 1000, 200), 1, Rect::make(0, 1125, 1000, 875)},
        {"square about the centre, moved down off the top edge", Rect::make(100, 100, 400, 200), 2, Rect::make(100, 0, 400, 400)},
        {"16:9 of the whole picture, centred", Rect::make(0, 0, 1000, 2000), 7, Rect::make(0, 718.75, 1000, 562.5)},
        {"original keeps the picture's proportion", Rect::make(100, 100, 400, 200), 0, Rect::make(100, 0, 400, 800)},
        {"4:3 of the full width", Rect::make(0, 600, 1000, 800), 4, Rect::make(0, 625, 1000, 750)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        editor->setCropRect(c.start);
        editor->selectAspect(c.entry);
        EXPECT_EQ(editor->cropRect(), c.expected);
    }
    // Past the menu: nothing.
    editor->setCropRect(Rect::make(1, 2, 300, 400));
    // This index is past the nine entries, so the rectangle is left as it was.
    editor->selectAspect(99);
    EXPECT_EQ(editor->cropRect(), Rect::make(1, 2, 300, 400));
}

TEST_F(CropEditorTest, TheCallersRectangleIsKeptInsideThePicture)
{
    struct Case {
        const char* what;
        Size picture;
        Rect set;
        Rect expected;
    };
    // In the landscape case, 1000 / 0.875 ≈ 1142.86 wide starting at 500 ends near 1642.86, inside
    // the 2000 width. A 2000 x 1000 rectangle on a 1000 x 1000 picture is halved to fit. 900 + 200
    // = 1100 shifts x to 800, and y = -50 shifts to 0.
    const std::vector<Case> cases {
        {"portrait faceplate rectangle as given", {1000, 2000}, Rect::make(0, 500, 1000, 875), Rect::make(0, 500, 1000, 875)},
        {"landscape rectangle as given", {2000, 1000}, Rect::make(500, 0, 1000 / 0.875, 1000), Rect::make(500, 0, 1000 / 0.875, 1000)},
        {"too large: scaled down in proportion", {1000, 1000}, Rect::make(0, 0, 2000, 1000), Rect::make(0, 0, 1000, 500)},
        {"past the edge: moved inside", {1000, 1000}, Rect::make(900, -50, 200, 200), Rect::make(800, 0, 200, 200)},
        {"empty: the whole picture", {1000, 1000}, Rect::make(0, 0, 0, 0), Rect::make(0, 0, 1000, 1000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        editor->setImage(quarters(static_cast<int>(c.picture.width), static_cast<int>(c.picture.height)));
        editor->setCropRect(c.set);
        EXPECT_EQ(editor->cropRect(), c.expected);
    }
    // An editor with no picture keeps an empty rectangle as given and has no cropped image to
    // offer.
    auto empty = ImageCropViewController::create();
    empty->setCropRect(Rect::make(0, 0, 0, 0));
    EXPECT_EQ(empty->cropRect(), Rect::make(0, 0, 0, 0));
    EXPECT_FALSE(empty->croppedImage());
}

TEST_F(CropEditorTest, DoneHandsTheDelegateTheCropAtFullResolution)
{
    // 1456 x 1088 pixels shown at half size: the crop comes from the pixels, not from the screen.
    const Picture picture = quarters(1456, 1088);
    editor->setImage(picture);
    editor->setCropRect(Rect::make(628, 444, 200, 200));
    press(*editor->doneButton());

    ASSERT_TRUE(delegate->cropped);
    EXPECT_EQ(delegate->cancels, 0);
    EXPECT_EQ(delegate->cropped->size(), (Size {200, 200}));
    const PixelBuffer got = delegate->cropped->pixels();
    ASSERT_EQ(got.width, 200);
    ASSERT_EQ(got.height, 200);
    EXPECT_TRUE(sameColourFamily(got.at(0, 0), kRed));
    EXPECT_TRUE(sameColourFamily(got.at(199, 0), kGreen));
    EXPECT_TRUE(sameColourFamily(got.at(0, 199), kBlue));
    EXPECT_TRUE(sameColourFamily(got.at(199, 199), kYellow));
    const PixelBuffer source = picture.pixels();
    // Crop pixel (99, 99) maps to source pixel (727, 543), the last red one, and (100, 100) maps
    // to (728, 544), the first yellow one. The ramp makes each pixel's source position checkable.
    for (const Point p : {Point {0, 0}, Point {99, 99}, Point {100, 100}, Point {37, 151}, Point {199, 199}})
        EXPECT_EQ(got.at(int(p.x), int(p.y)), source.at(628 + int(p.x), 444 + int(p.y))) << p.x << "," << p.y;
}

TEST_F(CropEditorTest, TheCropFollowsTheOrientationTagAndTheScale)
{
    struct Case {
        const char* what;
        PictureOrientation orientation;
        double scale;
    };
    const std::vector<Case> cases {
        {"up", PictureOrientation::Up, 1},
        {"turned right", PictureOrientation::Right, 1},
        {"turned left", PictureOrientation::Left, 1},
        {"upside down and mirrored", PictureOrientation::DownMirrored, 1},
        {"turned right and mirrored, at scale 2", PictureOrientation::RightMirrored, 2},
        {"left mirrored", PictureOrientation::LeftMirrored, 1},
    };
    const Rect crop = Rect::make(30, 20, 70, 50); // in points of the picture as shown
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 240 x 160 points, turned by the tag.
        const Picture picture = quarters(int(240 * c.scale), int(160 * c.scale), c.scale).withOrientation(c.orientation);
        editor->setImage(picture);
        editor->setCropRect(crop);
        const auto cropped = editor->croppedImage();
        ASSERT_TRUE(cropped);
        EXPECT_EQ(cropped->size(), crop.size);
        const PixelBuffer shown = picture.pixels();
        const PixelBuffer got = cropped->pixels();
        // At scale 2 the 70 x 50 point crop is 140 x 100 pixels, starting at pixel (60, 40).
        ASSERT_EQ(got.width, int(crop.width() * c.scale));
        ASSERT_EQ(got.height, int(crop.height() * c.scale));
        const int left = int(crop.minX() * c.scale);
        const int top = int(crop.minY() * c.scale);
        // Each case checks the four corners and one inner point against the shown pixels at the
        // crop's offset.
        for (const Point p : {Point {0, 0}, Point {double(got.width - 1), 0}, Point {0, double(got.height - 1)},
                 Point {double(got.width - 1), double(got.height - 1)}, Point {13, 29}})
            EXPECT_EQ(got.at(int(p.x), int(p.y)), shown.at(left + int(p.x), top + int(p.y))) << p.x << "," << p.y;
    }
}

TEST_F(CropEditorTest, CancelTellsTheDelegateAndHandsNothingOver)
{
    press(*editor->cancelButton());
    EXPECT_EQ(delegate->cancels, 1);
    EXPECT_FALSE(delegate->cropped);

    // Done without a picture answers as cancel: the editor's user still gets to take it away.
    editor->setImage(std::nullopt);
    press(*editor->doneButton());
    EXPECT_EQ(delegate->cancels, 2);
    EXPECT_FALSE(delegate->cropped);
}

TEST_F(CropEditorTest, PresentedAsAFormSheetItWorksInsideTheSheet)
{
    auto presenter = ViewController::create();
    window->setRootViewController(presenter);
    auto sheetEditor = ImageCropViewController::create(quarters(600, 800));
    sheetEditor->setDelegate(delegate);
    auto sheetNavigation = NavigationController::create(sheetEditor);
    sheetNavigation->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    presenter->presentViewController(sheetNavigation, true);
    // Lets the animated presentation run before anything is measured.
    RunLoop::main().advance(1);

    // The picture fits the sheet (540 x 620, centred) below its bar.
    const Rect shown = sheetEditor->overlayView()->convertRectToView(sheetEditor->overlayView()->pictureFrame(), nullptr);
    const Rect sheet = sheetNavigation->view()->convertRectToView(sheetNavigation->view()->bounds(), nullptr);
    EXPECT_EQ(sheet.size, (Size {540, 620}));
    // The picture starts at least 64 points below the sheet's top, where the bar is.
    EXPECT_GE(shown.minY(), sheet.minY() + 64);
    EXPECT_LE(shown.maxY(), sheet.maxY());
    EXPECT_GE(shown.minX(), sheet.minX());
    EXPECT_LE(shown.maxX(), sheet.maxX());

    press(*sheetEditor->doneButton());
    ASSERT_TRUE(delegate->cropped);
    EXPECT_EQ(delegate->cropped->size(), (Size {600, 800}));
}

TEST_F(CropEditorTest, InAFormSheetTheBarStartsAtTheSheetsTopAndThePictureRightBelowIt)
{
    // At the window's top the picture keeps clear of the status bar's room as well.
    EXPECT_EQ(editor->overlayView()->contentInsets().top, 64);

    auto presenter = ViewController::create();
    window->setRootViewController(presenter);
    auto sheetEditor = ImageCropViewController::create(quarters(600, 800));
    auto sheetNavigation = NavigationController::create(sheetEditor);
    sheetNavigation->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    presenter->presentViewController(sheetNavigation, true);
    // Already while the sheet slides in.
    EXPECT_EQ(sheetEditor->overlayView()->contentInsets().top, 44);
    RunLoop::main().advance(1);

    const Rect sheet = sheetNavigation->view()->convertRectToView(sheetNavigation->view()->bounds(), nullptr);
    // Lays out first, so the bar's frame is current before it is read.
    window->layoutIfNeeded();
    EXPECT_EQ(sheetNavigation->navigationBar()->frame().minY(), 0);
    EXPECT_EQ(sheetEditor->overlayView()->contentInsets().top, 44);
    // The light bar, not the editor's dark ground, fills the sheet's top rows.
    const PixelBuffer shot = Renderer::renderWindow(*window, 1).pixels();
    const int x = static_cast<int>(sheet.midX());
    // Rows 1 and 40 fall inside the 44-point bar and must be light. Row 46 is below it on the dark
    // ground.
    EXPECT_GT(shot.at(x, static_cast<int>(sheet.minY()) + 1).r, 200);
    EXPECT_GT(shot.at(x, static_cast<int>(sheet.minY()) + 40).r, 200);
    EXPECT_LT(shot.at(x, static_cast<int>(sheet.minY()) + 46).r, 40);
}

TEST(CropGeometry, HandlesGiveWayToTheInsideOfASmallRectangle)
{
    // With a grab distance of 22, a 30 x 30 rectangle has its centre within reach of every edge,
    // yet (115, 115) gives Inside. (85, 115) is 15 left of the left edge, so it gives Left. (160,
    // 115) is 30 right of the right edge at 130, beyond 22, so it gives None.
    const Rect small = Rect::make(100, 100, 30, 30);
    EXPECT_EQ(CropGeometry::handleAt({115, 115}, small, 22), CropHandle::Inside);
    EXPECT_EQ(CropGeometry::handleAt({101, 101}, small, 22), CropHandle::TopLeft);
    EXPECT_EQ(CropGeometry::handleAt({85, 115}, small, 22), CropHandle::Left);
    EXPECT_EQ(CropGeometry::handleAt({129, 140}, small, 22), CropHandle::BottomRight);
    EXPECT_EQ(CropGeometry::handleAt({160, 115}, small, 22), CropHandle::None);
}

} // namespace

// Extreme pictures, rectangles and ratios: whatever comes in, a finite rectangle inside the picture
// comes out.
TEST(CropGeometry, EveryRectangleIsFiniteAndInsideThePicture)
{
    // The largest finite double and the smallest positive subnormal double.
    const double huge = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const struct {
        const char* name;
        Rect rect;
        double ratio;
        Size bounds;
    } cases[] = {
        { "a tiny ratio on a wide, flat picture", Rect::make(0, 0, 1e12, 1e-9), 1e-300, { 1e12, 1e-9 } },
        { "a huge ratio on a narrow, tall picture", Rect::make(0, 0, 1e-9, 1e12), 1e300, { 1e-9, 1e12 } },
        { "the smallest ratio", Rect::make(0, 0, 100, 100), tiny, { 100, 100 } },
        { "the largest ratio", Rect::make(0, 0, 100, 100), huge, { 100, 100 } },
        { "the largest rectangle", Rect::make(-huge, -huge, huge, huge), 1.5, { 3000, 2000 } },
        { "the largest picture", Rect::make(0, 0, huge, huge), 1e-300, { huge, huge } },
        { "an empty rectangle", Rect::make(50, 50, 0, 0), 0.75, { 100, 10 } },
        { "a rectangle turned inside out", Rect::make(90, 90, -80, -1e30), 3, { 100, 100 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs through all four helpers, with drags by infinite-scale offsets and a
        // minimum of 44.
        const Rect results[] = {
            CropGeometry::withAspect(c.rect, c.ratio, c.bounds),
            CropGeometry::keptInside(c.rect, c.bounds),
            CropGeometry::dragged(c.rect, CropHandle::BottomRight, { huge, huge }, c.bounds, 44),
            CropGeometry::dragged(c.rect, CropHandle::Inside, { -huge, huge }, c.bounds, 44),
        };
        // Every result must be finite, non-negative in size, and between 0 and the picture's width
        // and height.
        for (const Rect& r : results) {
            EXPECT_TRUE(std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width)
                && std::isfinite(r.size.height))
                << r.origin.x << " " << r.origin.y << " " << r.size.width << " " << r.size.height;
            EXPECT_GE(r.size.width, 0);
            EXPECT_GE(r.size.height, 0);
            EXPECT_GE(r.minX(), 0);
            EXPECT_GE(r.minY(), 0);
            EXPECT_LE(r.maxX(), c.bounds.width);
            EXPECT_LE(r.maxY(), c.bounds.height);
        }
    }
}
