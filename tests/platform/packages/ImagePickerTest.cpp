/*
 * Tests the photo picker from end to end: a fixture builds a folder of real and made pictures,
 * points the "photo_library" setting at it, and shows an ImagePickerController in a popover or
 * modally over a plain root screen. Each test waits on the main RunLoop until the library page has
 * scanned the folder, then checks the grid, the drawn pixels, the taps on cells and the cancel
 * button, and what reaches a RecordingDelegate. Separate tests cover source availability, the
 * camera page without a video input, PhotoLibrary::scan and its log, and ThumbnailLoader sizing,
 * sharing and per-version caching. Settings overrides are cleared in TearDown so that no folder
 * leaks into the next test.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/packages/CameraViewController.h"
#include "platform/packages/ImageCache.h"
#include "platform/packages/ImagePickerController.h"
#include "platform/packages/PhotoLibrary.h"
#include "platform/packages/PhotoLibraryViewController.h"
#include "platform/packages/PhotoThumbnailCell.h"
#include "platform/packages/PictureFileReader.h"
#include "platform/packages/ThumbnailLoader.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowFixture.h"

namespace fs = std::filesystem;

namespace {

// Bound passed to every RunLoop::runUntil wait here; if the condition is not met within it, the
// assertion wrapping the wait fails.
constexpr double kWait = 20;
// Source of the real photographs; when its first file is missing, the picker fixture skips the
// test instead of failing.
const fs::path kFaces = "/usr/share/doc/libdlib19.1/examples/faces";
const Rgba8 kRed {255, 0, 0, 255};
const Rgba8 kBlue {0, 0, 255, 255};

void writeBytes(const fs::path& path, const std::string& bytes)
{
    // Binary and truncating, so the file holds exactly `bytes`; the loader test also relies on
    // this to overwrite a good picture with junk under the same name.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Left half red, right half blue.
Picture halvesPicture(int width, int height)
{
    // The split is at width / 2.0, so for 60x40 red covers x 0 to 30 and blue covers 30 to 60; the
    // pick test probes x 5 and x 55.
    PixelBuffer pixels(width, height);
    pixels.fill(Rect::make(0, 0, width / 2.0, height), kRed);
    pixels.fill(Rect::make(width / 2.0, 0, width / 2.0, height), kBlue);
    return Picture::fromPixels(pixels);
}

// `jpeg` with an EXIF block saying "turn a quarter clockwise to show" (orientation 6) after its
// start marker.
std::string withExifOrientationSix(const std::string& jpeg)
{
    static const unsigned char exif[] = {
        0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, // APP1, 34 bytes with the length
        'M', 'M', 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08, // big-endian TIFF, first directory at 8
        0x00, 0x01, // one entry
        0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00, 0x00, // orientation = 6
        0x00, 0x00, 0x00, 0x00, // no next directory
    };
    // The block goes right after the first two bytes (the JPEG start marker), so it is the first
    // segment. A 40x20 halves picture is then shown upright as 20x40, with its red half on top.
    return jpeg.substr(0, 2) + std::string(reinterpret_cast<const char*>(exif), sizeof exif) + jpeg.substr(2);
}

// Bitwise reflected CRC-32, with an all-ones start and a final inversion, as PNG chunks carry it.
// `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so the polynomial is
// XORed in only for odd values, without a branch.
std::uint32_t crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string bigEndian(std::uint32_t value)
{
    // Most significant byte first; each cast keeps the low eight bits, so 60000 (0xEA60) becomes
    // 00 00 EA 60.
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
        static_cast<char>(value)};
}

// A PNG whose header claims `width` x `height` pixels, with one scrap of compressed data.
std::string pngHeaderClaiming(std::uint32_t width, std::uint32_t height)
{
    auto chunk = [](const std::string& type, const std::string& data) {
        // The length field counts only `data`, while the checksum covers the type and the data
        // together.
        return bigEndian(static_cast<std::uint32_t>(data.size())) + type + data + bigEndian(crc32(type + data));
    };
    // Width and height, followed by five fixed bytes, fill the 13-byte IHDR body.
    const std::string header = bigEndian(width) + bigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5);
    // Signature, header, one tiny data chunk, then the end chunk. With 60000 x 60000 the header
    // claims 3.6 billion pixels, which the reader must refuse from the header alone.
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header)
        + chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND", "");
}

// Loose thresholds, so JPEG loss and scaling blur near the probed points still count as red or
// blue.
bool isReddish(Rgba8 p) { return p.r > 180 && p.g < 90 && p.b < 90; }
bool isBluish(Rgba8 p) { return p.b > 180 && p.r < 90 && p.g < 90; }

// Records what the picker tells; on cancel it can leave the picker where it is, or do what the
// interface does by default.
class RecordingDelegate : public ImagePickerControllerDelegate {
public:
    // Keeps every info in arrival order; the tests check both how many picks there were and what
    // the first one holds.
    void imagePickerController(ImagePickerController&, const ImagePickerMediaInfo& info) override
    {
        picks.push_back(info);
    }
    void imagePickerControllerDidCancel(ImagePickerController& picker) override
    {
        // Counted before the optional default, so a delegate that keeps the picker still records
        // the cancel.
        ++cancels;
        if (dismissesOnCancel)
            ImagePickerControllerDelegate::imagePickerControllerDidCancel(picker);
    }

    // True makes cancel fall through to the base class; the cancel test expects that default to
    // take the picker off screen.
    bool dismissesOnCancel = true;
    std::vector<ImagePickerMediaInfo> picks;
    int cancels = 0;
};

// A library folder of two real photographs of people, a drawing, a photograph stored turned with
// an EXIF orientation, and files the picker must leave out: text named like a picture, a hidden
// copy, a folder, a picture whose header claims too many pixels and a file over the size bound.
class PhotoLibraryFolder {
public:
    PhotoLibraryFolder()
    {
        // Only these four files are valid visible pictures; the expected names list them sorted,
        // and the grid is tested against that order.
        fs::copy_file(kFaces / "2008_001009.jpg", dir / "a-face.jpg");
        fs::copy_file(kFaces / "2008_002079.jpg", dir / "b-face.jpg");
        writeBytes(dir / "c-drawing.png", halvesPicture(60, 40).encodePNG());
        writeBytes(dir / "d-turned.jpg", withExifOrientationSix(halvesPicture(40, 20).encodeJPEG(95)));
        writeBytes(dir / "notes.jpg", "shopping list: lens cloth, case");
        fs::copy_file(kFaces / "2008_001322.jpg", dir / ".hidden.jpg");
        fs::create_directory(dir / "folder.jpg");
        // The folder is created first so the copy has somewhere to land; a real picture inside a
        // directory named like a picture must not be listed.
        fs::copy_file(kFaces / "2008_001322.jpg", dir / "folder.jpg" / "inside.jpg");
        writeBytes(dir / "huge.png", pngHeaderClaiming(60000, 60000));
        writeBytes(dir / "oversized.jpg", std::string("\xFF\xD8\xFF\xE0", 4));
        // Padded with zeros to one byte past the reader's bound, after a JPEG-looking start, so
        // only its size excludes it.
        fs::resize_file(dir / "oversized.jpg", PictureFileReader::kMaxFileBytes + 1);
    }

    static bool facesInstalled() { return fs::exists(kFaces / "2008_001009.jpg"); }
    static std::vector<std::string> expectedNames()
    {
        return {"a-face.jpg", "b-face.jpg", "c-drawing.png", "d-turned.jpg"};
    }

    TempDir dir;
};

class ImagePickerFixture : public WindowFixture {
protected:
    void prepareWindow() override
    {
        // A plain controller that serves as both the popover's anchor view and the presenter for
        // modal pickers.
        screen = ViewController::create();
        window->setRootViewController(screen);
    }
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The skip comes after the base SetUp, so TearDown still runs. `library` stays empty for a
        // skipped test.
        if (!PhotoLibraryFolder::facesInstalled())
            GTEST_SKIP() << "needs the example photographs of Debian's libdlib19.1";
        library.emplace();
        useFolder(library->dir.path());
    }
    void TearDown() override
    {
        // The popover is dismissed before the overrides are cleared, so the next test starts with
        // the default folder and no leftover popover.
        if (popover)
            popover->dismissPopoverAnimated(false);
        Settings::shared().clearOverrides();
        WindowFixture::TearDown();
    }

    // Tests call this before creating a picker, so the picker reads the folder that was just set.
    static void useFolder(const fs::path& folder) { Settings::shared().setOverride("photo_library", folder.string()); }

    // A picker in a popover anchored in the photo area, as the try-on screen shows it, with the
    // folder read.
    void showPickerInPopover()
    {
        picker = ImagePickerController::create();
        picker->setDelegate(delegate);
        popover = PopoverController::create(picker);
        popover->presentFromRect(Rect::make(0, 64, 768, 672), screen->view(), PopoverArrowDirection::Any, false);
        // Returns only after the scan, so listedNames and cell can read the grid straight away.
        waitForFolder();
    }
    void presentPickerModally()
    {
        picker = ImagePickerController::create();
        picker->setDelegate(delegate);
        screen->presentViewController(picker, false);
        waitForFolder();
    }
    void waitForFolder()
    {
        // An ASSERT in a void helper returns only from the helper, so a scan that times out is
        // reported as a failure but the test goes on.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return page()->isScanned(); }, kWait));
        // Lays the grid out so that cellForItem and screenPixels see the cells.
        window->layoutIfNeeded();
    }

    [[nodiscard]] std::shared_ptr<PhotoLibraryViewController> page() const
    {
        // The library page is the first controller on the picker's stack; the cast yields null if
        // it is some other kind.
        return std::dynamic_pointer_cast<PhotoLibraryViewController>(picker->viewControllers().front());
    }
    [[nodiscard]] std::shared_ptr<PhotoThumbnailCell> cell(int item) const
    {
        // Grid cells all live in section 0, addressed by item index.
        return std::dynamic_pointer_cast<PhotoThumbnailCell>(page()->collectionView()->cellForItem({0, item}));
    }
    [[nodiscard]] std::vector<std::string> listedNames() const
    {
        std::vector<std::string> names;
        for (const auto& item : page()->items())
            names.push_back(item.path.filename().string());
        return names;
    }
    [[nodiscard]] bool allThumbnailsShown() const
    {
        const auto cells = page()->collectionView()->visibleCells();
        // An empty grid counts as not done, so the wait cannot pass before any cell exists.
        return !cells.empty() && std::all_of(cells.begin(), cells.end(), [](const auto& visible) {
            // Assumes every visible cell is a thumbnail cell; the cast is unchecked.
            return std::static_pointer_cast<PhotoThumbnailCell>(visible)->hasThumbnail();
        });
    }
    void tapCancel() const
    {
        // The cancel control is the right bar button's custom view, tapped as a user would tap it.
        const auto button = page()->navigationItem()->rightBarButtonItem()->customView();
        tapOn(*button);
    }
    // isViewLoaded is checked first, so asking does not load the view; a loaded view with no
    // window counts as off screen.
    [[nodiscard]] bool pickerOnScreen() const { return picker->isViewLoaded() && picker->view()->window() != nullptr; }

    // The window at scale 1, so points are pixels.
    [[nodiscard]] PixelBuffer screenPixels() const { return Renderer::renderWindow(*window, 1).pixels(); }
    // A point of `view` in window pixels.
    [[nodiscard]] static Rgba8 pixelAt(const PixelBuffer& pixels, const View& view, Point point)
    {
        // A null target view means window coordinates; the result is truncated to whole pixels.
        const Point inWindow = view.convertPointToView(point, nullptr);
        return pixels.at(static_cast<int>(inWindow.x), static_cast<int>(inWindow.y));
    }

    // Optional, so the folder is built only after the skip check.
    std::optional<PhotoLibraryFolder> library;
    std::shared_ptr<ViewController> screen;
    // Created per fixture; the cancel test swaps in a fresh one for each case before presenting.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<ImagePickerController> picker;
    std::shared_ptr<PopoverController> popover;
};

TEST_F(ImagePickerFixture, GridListsThePicturesByNameAndLeavesOutWhatIsNoPictureOrTooBig)
{
    showPickerInPopover();
    // Text, hidden files, folders, oversized headers and oversized files all stay out of the grid;
    // the loop below checks that the reader itself rejects the last three.
    EXPECT_EQ(listedNames(), PhotoLibraryFolder::expectedNames());
    EXPECT_EQ(page()->collectionView()->numberOfItemsInSection(0), 4);
    EXPECT_TRUE(page()->emptyLabel()->isHidden());
    for (const char* name : {"notes.jpg", "huge.png", "oversized.jpg"}) {
        EXPECT_FALSE(PictureFileReader::probe(library->dir / name)) << name;
        EXPECT_FALSE(PictureFileReader::readUpright(library->dir / name)) << name;
        EXPECT_FALSE(PictureFileReader::readThumbnail(library->dir / name, 150)) << name;
    }
}

TEST_F(ImagePickerFixture, ThumbnailsShowAPlaceholderUntilDecodedThenTheUprightPicture)
{
    // Clears in-memory thumbnails from earlier tests, so the first frame shows only placeholders.
    ImageCache::shared().clearMemory();
    showPickerInPopover();
    // Nothing decoded has been handed over yet: every square is the placeholder.
    const auto before = screenPixels();
    for (int item = 0; item < 4; ++item) {
        ASSERT_TRUE(cell(item)) << item;
        EXPECT_FALSE(cell(item)->hasThumbnail()) << item;
        const Rgba8 middle = pixelAt(before, *cell(item), cell(item)->bounds().center());
        // The placeholder is a flat 224 gray.
        EXPECT_EQ(middle, (Rgba8 {224, 224, 224, 255})) << item;
    }

    ASSERT_TRUE(RunLoop::main().runUntil([&] { return allThumbnailsShown(); }, kWait));
    const auto after = screenPixels();
    const double side = PhotoLibraryViewController::kThumbnailSize;
    // The drawing fills its square, cut at the sides: red left, blue right.
    EXPECT_TRUE(isReddish(pixelAt(after, *cell(2), {side * 0.3, side / 2})));
    EXPECT_TRUE(isBluish(pixelAt(after, *cell(2), {side * 0.7, side / 2})));
    // The turned photograph shows upright: its stored left half (red) is on top.
    EXPECT_TRUE(isReddish(pixelAt(after, *cell(3), {side / 2, side * 0.3})));
    EXPECT_TRUE(isBluish(pixelAt(after, *cell(3), {side / 2, side * 0.7})));
    // The photographs are photographs, not the flat placeholder.
    for (int item : {0, 1}) {
        const Rgba8 a = pixelAt(after, *cell(item), {side * 0.25, side * 0.25});
        const Rgba8 b = pixelAt(after, *cell(item), {side * 0.75, side * 0.75});
        // A photograph is judged real if two opposite points differ or are not the placeholder
        // gray.
        EXPECT_FALSE(a == b && a == (Rgba8 {224, 224, 224, 255})) << item;
    }
    // Each square draws a picture of exactly its own pixels: nothing is scaled again per frame.
    const int pixels = static_cast<int>(std::lround(side * Screen::mainScreen().scale()));
    for (int item = 0; item < 4; ++item) {
        const auto& shown = cell(item)->shownPicture();
        ASSERT_TRUE(shown) << item;
        EXPECT_EQ(shown->pixelWidth(), pixels) << item;
        EXPECT_EQ(shown->pixelHeight(), pixels) << item;
        EXPECT_EQ(shown->size(), (Size {side, side})) << item;
    }
}

TEST_F(ImagePickerFixture, ATapOnAThumbnailHandsTheWholeUprightOriginalToTheDelegate)
{
    struct Case {
        int item;
        std::string file;
        int width;
        int height;
    };
    // The face's expected size comes from decoding the file itself, so no dimensions are written
    // into the test.
    const auto face = Picture::fromFile((library->dir / "a-face.jpg").string());
    ASSERT_TRUE(face);
    const std::vector<Case> cases {
        {0, "a-face.jpg", face->pixelWidth(), face->pixelHeight()},
        {2, "c-drawing.png", 60, 40},
        {3, "d-turned.jpg", 20, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Cleared for each case; showPickerInPopover makes a new picker and popover, and the old
        // popover is dismissed at the end of the loop.
        delegate->picks.clear();
        showPickerInPopover();
        ASSERT_TRUE(cell(c.item));
        tapOn(*cell(c.item));
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return !delegate->picks.empty(); }, kWait));
        ASSERT_EQ(delegate->picks.size(), 1u);
        const auto& info = delegate->picks.front();
        ASSERT_TRUE(info.contains(kImagePickerOriginalImage));
        const Picture& original = info.at(kImagePickerOriginalImage);
        EXPECT_EQ(original.orientation(), PictureOrientation::Up);
        EXPECT_EQ(original.scale(), 1);
        EXPECT_EQ(original.pixelWidth(), c.width);
        EXPECT_EQ(original.pixelHeight(), c.height);
        const PixelBuffer pixels = original.pixels();
        if (c.file == "a-face.jpg") {
            // Exact equality with an independent decode shows that the original comes at full
            // resolution, not as a thumbnail.
            EXPECT_EQ(pixels.rgba, face->pixels().rgba);
        } else if (c.file == "c-drawing.png") {
            EXPECT_EQ(pixels.at(5, 20), kRed);
            EXPECT_EQ(pixels.at(55, 20), kBlue);
        } else {
            // (10,5) lies in the top half and (10,35) in the bottom half of the upright 20x40
            // picture.
            EXPECT_TRUE(isReddish(pixels.at(10, 5)));
            EXPECT_TRUE(isBluish(pixels.at(10, 35)));
        }
        // Picking does not close the picker: that is its user's call.
        EXPECT_TRUE(pickerOnScreen());
        popover->dismissPopoverAnimated(false);
    }
}

TEST_F(ImagePickerFixture, CancelTellsTheDelegateAndByDefaultTakesThePickerOffScreen)
{
    struct Case {
        const char* name;
        bool modal;
        bool withDelegate;
        bool dismissesOnCancel;
        bool staysOnScreen;
    };
    for (const Case& c : {Case {"popover, default answer", false, true, true, false},
             Case {"popover, the delegate keeps it", false, true, false, true},
             Case {"popover, no delegate", false, false, true, false},
             Case {"modal, default answer", true, true, true, false}}) {
        SCOPED_TRACE(c.name);
        // A new delegate for each case, set before presenting, because the show helpers call
        // setDelegate with `delegate`.
        delegate = std::make_shared<RecordingDelegate>();
        delegate->dismissesOnCancel = c.dismissesOnCancel;
        if (c.modal)
            presentPickerModally();
        else
            showPickerInPopover();
        if (!c.withDelegate)
            picker->setDelegate({});
        ASSERT_TRUE(pickerOnScreen());
        tapCancel();
        // Lets the dismissal run before the screen state is checked.
        RunLoop::main().advance(1);
        EXPECT_EQ(delegate->cancels, c.withDelegate ? 1 : 0);
        EXPECT_EQ(pickerOnScreen(), c.staysOnScreen);
        EXPECT_TRUE(delegate->picks.empty());
        if (c.modal)
            EXPECT_FALSE(screen->presentedViewController());
        else
            EXPECT_EQ(popover->isPopoverVisible(), c.staysOnScreen);
        if (popover)
            popover->dismissPopoverAnimated(false);
        // Reset so that later modal cases and TearDown do not touch a popover from an earlier
        // case.
        popover.reset();
    }
}

TEST_F(ImagePickerFixture, APictureReadAfterThePickerClosedIsNotHandedOver)
{
    showPickerInPopover();
    // The tap starts an asynchronous read; cancel is tapped while that read is still running.
    tapOn(*cell(0));
    ASSERT_TRUE(page()->isReadingPicture());
    tapCancel();
    // The read is allowed to finish, then the test checks that its result never reached the
    // delegate.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !page()->isReadingPicture(); }, kWait));
    EXPECT_EQ(delegate->cancels, 1);
    EXPECT_TRUE(delegate->picks.empty());
}

TEST_F(ImagePickerFixture, AnEmptyOrMissingFolderShowsTheEmptyText)
{
    TempDir empty;
    TempDir onlyText;
    writeBytes(onlyText / "readme.jpg", "no picture here");
    // The folder is empty, holds only text named like a picture, or does not exist (`missing` is
    // never created).
    for (const fs::path& folder : {empty.path(), onlyText.path(), empty / "missing"}) {
        SCOPED_TRACE(folder.string());
        useFolder(folder);
        showPickerInPopover();
        EXPECT_TRUE(page()->items().empty());
        EXPECT_EQ(page()->collectionView()->numberOfItemsInSection(0), 0);
        const auto label = page()->emptyLabel();
        ASSERT_FALSE(label->isHidden());
        // The text begins with a fixed phrase and names the folder it looked in.
        EXPECT_TRUE(label->text().starts_with("没有照片")) << label->text();
        EXPECT_NE(label->text().find(folder.string()), std::string::npos);
        // The text is drawn: dark strokes inside the label on the white page.
        const auto pixels = screenPixels();
        const Rect box = label->convertRectToView(label->bounds(), nullptr);
        int dark = 0;
        for (int y = static_cast<int>(box.minY()); y < static_cast<int>(box.maxY()); ++y)
            for (int x = static_cast<int>(box.minX()); x < static_cast<int>(box.maxX()); ++x)
                dark += pixels.at(x, y).r < 160 ? 1 : 0;
        // Counts pixels with red below 160 inside the label's window box; more than 50 means
        // glyphs were drawn.
        EXPECT_GT(dark, 50);
        popover->dismissPopoverAnimated(false);
    }
}

TEST(ImagePickerSources, CameraOnlyWithAVideoInput)
{
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::SavedPhotosAlbum));
    std::error_code error;
    // The error_code form ends the loop when /dev cannot be read instead of throwing; any entry
    // named video* counts as a camera.
    for (const auto& entry : fs::directory_iterator("/dev", error))
        if (entry.path().filename().string().starts_with("video"))
            GTEST_SKIP() << "this machine has a video input";
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
}

TEST(ImagePickerSources, TheCameraPageWithoutAVideoInputSaysSoAndItsShutterHandsNothingOver)
{
    if (CameraViewController::isCameraAvailable())
        GTEST_SKIP() << "this machine has a video input";
    auto page = CameraViewController::create();
    int shots = 0;
    page->setShotHandler([&](const Picture&) { ++shots; });
    // Loads the view before viewWillAppear, so the page's subviews exist when they are inspected.
    page->view();
    page->viewWillAppear(false);

    EXPECT_FALSE(page->shutterButton()->isEnabled());
    // Called directly, bypassing the disabled button; the handler must still not run.
    page->takePicture();
    EXPECT_EQ(shots, 0);
    bool told = false;
    // Looks only at direct subviews for a visible label with the fixed no-camera text.
    for (const auto& subview : page->view()->subviews())
        if (auto label = std::dynamic_pointer_cast<Label>(subview))
            told = told || (!label->isHidden() && label->text() == "没有可用的摄像头");
    EXPECT_TRUE(told);
}

// Names are the system's bytes, UTF-8 or not; links that lead nowhere are left out, each with its line.
TEST(PhotoLibraryScan, ListsPicturesOfAnyNameAndSaysWhyEachEntryIsLeftOut)
{
    TempDir dir;
    const std::string photo = halvesPicture(40, 20).encodeJPEG(90);
    // The bytes of this name are not valid UTF-8; scanning must still list it and open it.
    const std::string latin1Name = "caf\xe9-\xff.jpg";
    writeBytes(dir / latin1Name, photo);
    writeBytes(dir / "plain.jpg", photo);
    // The two links point at each other and so resolve to no file; `dangling.jpg` points at a name
    // that is never created.
    fs::create_symlink("loop-b.jpg", dir / "loop-a.jpg");
    fs::create_symlink("loop-a.jpg", dir / "loop-b.jpg");
    fs::create_symlink("missing.jpg", dir / "dangling.jpg");
    // A link that resolves to a real picture is listed under its own name.
    fs::create_symlink("plain.jpg", dir / "linked.jpg");
    fs::create_directory(dir / "folder.jpg");
    writeBytes(dir / ".hidden.jpg", photo);

    // Collects what the scan writes to stderr, so its messages can be matched below.
    StderrCapture log;
    std::vector<std::string> names;
    for (const PhotoLibraryItem& item : PhotoLibrary::scan(dir.path())) {
        names.push_back(item.path.filename().string());
        EXPECT_EQ(item.pixelWidth, 40) << names.back();
        EXPECT_TRUE(PictureFileReader::readThumbnail(item.path, 10)) << names.back();
    }
    // Byte order puts the non-UTF-8 name first, because "c" comes before "l" and "p".
    EXPECT_EQ(names, (std::vector<std::string> { latin1Name, "linked.jpg", "plain.jpg" }));

    const std::string text = log.text();
    const struct {
        const char* entry;
        const char* why;
    } leftOut[] = {
        { "loop-a.jpg", "a link that leads to no file" },
        { "loop-b.jpg", "a link that leads to no file" },
        { "dangling.jpg", "a link that leads to no file" },
        { "folder.jpg", "a folder" },
        { ".hidden.jpg", "hidden" },
    };
    for (const auto& entry : leftOut) {
        EXPECT_NE(text.find("PhotoLibrary: left out " + (dir / entry.entry).string() + ": " + entry.why), std::string::npos)
            << entry.entry << "\n" << text;
    }
    // Exactly five lines, one for each excluded entry, so listed files log nothing.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << text;
}

class ThumbnailLoaderFixture : public ManualClockFixture {
protected:
    std::optional<PhotoLibraryItem> itemNamed(const std::string& name) const
    {
        // A fresh scan each time, so the item reflects the file as it is now, including its
        // version key.
        for (auto& item : PhotoLibrary::scan(dir.path()))
            if (item.path.filename() == name)
                return item;
        return std::nullopt;
    }
    std::optional<Picture> load(const PhotoLibraryItem& item)
    {
        std::optional<Picture> result;
        bool done = false;
        loader.loadThumbnail(item, [&](std::optional<Picture> thumbnail) {
            result = std::move(thumbnail);
            done = true;
        });
        // On timeout the EXPECT fails and the empty result is returned.
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return done; }, kWait));
        return result;
    }

    TempDir dir;
    TempDir cacheDir;
    std::shared_ptr<ImageCache> cache = std::make_shared<ImageCache>(cacheDir.path());
    // 50 bounds the shorter side: 300x200 becomes 75x50 and 100x400 becomes 50x200, and smaller
    // pictures keep their size.
    ThumbnailLoader loader {cache, 50};
};

TEST_F(ThumbnailLoaderFixture, ScalesDownSharesOneDecodeAndKeepsEachFileVersionApart)
{
    writeBytes(dir / "p.png", halvesPicture(300, 200).encodePNG());
    const auto first = itemNamed("p.png");
    ASSERT_TRUE(first);

    int answers = 0;
    loader.loadThumbnail(*first, [&](std::optional<Picture>) { ++answers; });
    loader.loadThumbnail(*first, [&](std::optional<Picture>) { ++answers; });
    // Two requests for the same item share one pending decode.
    EXPECT_EQ(loader.pendingCount(), 1u);
    // Answers arrive only through the run loop, so neither callback has run when the request
    // returns.
    EXPECT_EQ(answers, 0); // never before the call returns
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return answers == 2; }, kWait));
    const auto thumbnail = loader.cachedThumbnail(*first);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->pixelWidth(), 75);
    EXPECT_EQ(thumbnail->pixelHeight(), 50);

    // The same name rewritten: the old thumbnail is not shown for it.
    writeBytes(dir / "p.png", halvesPicture(100, 400).encodePNG());
    const auto second = itemNamed("p.png");
    ASSERT_TRUE(second);
    // Rewriting the file changes the version key, so the first thumbnail is not served for the new
    // content.
    ASSERT_NE(second->versionKey(), first->versionKey());
    EXPECT_FALSE(loader.cachedThumbnail(*second));
    const auto fresh = load(*second);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->pixelWidth(), 50);
    EXPECT_EQ(fresh->pixelHeight(), 200);

    // A small picture is never enlarged; a file that went bad answers none.
    writeBytes(dir / "small.png", halvesPicture(20, 10).encodePNG());
    const auto small = load(*itemNamed("small.png"));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pixelWidth(), 20);
    writeBytes(dir / "bad.png", halvesPicture(20, 10).encodePNG());
    const auto bad = itemNamed("bad.png");
    ASSERT_TRUE(bad);
    // Scanned while valid and then overwritten, so the item exists but cannot be decoded; both
    // loads must answer none.
    writeBytes(bad->path, "gone bad");
    EXPECT_FALSE(load(*bad));
    EXPECT_FALSE(load(*bad));
}

} // namespace
