/*
 * Checks Picture, a pixel bitmap with a scale and an orientation tag. The tag changes the
 * displayed size and pixels while the stored bitmap stays shared. The tests cover mirroring,
 * copying pixels out in two layouts, PNG and JPEG encoding and decoding, cropping, and loading
 * bundled images by name. cornerPicture gives one 40 × 20 bitmap with coloured corner blocks.
 * kOrientationCases records where those blocks show under each tag, so the same table drives both
 * reading pixels and drawing. NamedPictureTest writes image files into a temporary directory and
 * points the main bundle at it for the length of each test.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Picture.h"
#include "tests/support/TempDir.h"

namespace {

// Fully opaque pure colours, so lossless paths can be checked with exact equality.
constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kGreen{0, 255, 0, 255};
constexpr Rgba8 kBlue{0, 0, 255, 255};

// 40 x 20 pixels: green, with a red 10 x 10 block in the top-left corner and a blue one in the
// bottom-right. Every orientation puts the red block somewhere else.
Picture cornerPicture(double scale = 1)
{
    PixelBuffer pixels(40, 20);
    // Green is filled first; the two blocks filled after it overwrite it in their corners.
    pixels.fill(Rect::make(0, 0, 40, 20), kGreen);
    pixels.fill(Rect::make(0, 0, 10, 10), kRed);
    pixels.fill(Rect::make(30, 10, 10, 10), kBlue);
    // The scale sets how many pixels make one point: at scale 2, the 40 × 20 bitmap is 20 × 10
    // points.
    return Picture::fromPixels(pixels, scale);
}

struct OrientationCase {
    PictureOrientation orientation;
    // Quarter-turn tags swap the sides, so 40 × 20 pixels at scale 2 shows as 10 × 20 points.
    Size points; // at scale 2
    Point redPixel; // a pixel inside the red block as displayed
    Point bluePixel;
};

// Left shows the bitmap turned a quarter counter-clockwise, Right a quarter clockwise; the mirrored
// tags flip left to right first.
const OrientationCase kOrientationCases[] = {
    {PictureOrientation::Up, {20, 10}, {2, 2}, {37, 17}},
    {PictureOrientation::Down, {20, 10}, {37, 17}, {2, 2}},
    {PictureOrientation::Left, {10, 20}, {2, 37}, {17, 2}},
    {PictureOrientation::Right, {10, 20}, {17, 2}, {2, 37}},
    {PictureOrientation::UpMirrored, {20, 10}, {37, 2}, {2, 17}},
    {PictureOrientation::DownMirrored, {20, 10}, {2, 17}, {37, 2}},
    {PictureOrientation::LeftMirrored, {10, 20}, {2, 2}, {17, 37}},
    {PictureOrientation::RightMirrored, {10, 20}, {17, 37}, {2, 2}},
};

// Truncates the point to whole pixel indices, so table points are used as pixel coordinates.
Rgba8 pixelAt(const PixelBuffer& pixels, Point p) { return pixels.at(static_cast<int>(p.x), static_cast<int>(p.y)); }

TEST(PictureTest, OrientationTagsTurnSizeAndPixels)
{
    const Picture base = cornerPicture(2);
    for (const auto& c : kOrientationCases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        const Picture picture = base.withOrientation(c.orientation);
        EXPECT_EQ(picture.size(), c.points);
        // pixelWidth and pixelHeight report the stored bitmap, which the tag never changes.
        EXPECT_EQ(picture.pixelWidth(), 40);
        EXPECT_EQ(picture.pixelHeight(), 20);
        // withOrientation only retags; it does not copy or turn the pixels.
        EXPECT_TRUE(picture.sharesBitmapWith(base));
        // pixels() gives the displayed layout. For Right the buffer is 20 × 40, with red at (17,
        // 2) in the top-right.
        const PixelBuffer pixels = picture.pixels();
        ASSERT_EQ(pixels.width, c.points.width * 2);
        EXPECT_EQ(pixelAt(pixels, c.redPixel), kRed);
        EXPECT_EQ(pixelAt(pixels, c.bluePixel), kBlue);
    }
}

TEST(PictureTest, DrawingAppliesTheTagLikePixelsDo)
{
    // Drawn at scale 1 into a context twice its point size, offset by (5, 5) points: each point is
    // two pixels, so the red block's pixel lands at 2 * (5 + pixel / 2).
    for (const auto& c : kOrientationCases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        const Picture picture = cornerPicture(2).withOrientation(c.orientation);
        // Ten points larger than the picture, leaving a five-point margin on every side at two
        // pixels per point.
        ImageContext context(Size{c.points.width + 10, c.points.height + 10}, false, 2);
        context.canvas().drawPicture(picture, Rect::make(5, 5, c.points.width, c.points.height));
        const PixelBuffer drawn = context.picture().pixels();
        EXPECT_EQ(pixelAt(drawn, {10 + c.redPixel.x, 10 + c.redPixel.y}), kRed);
        EXPECT_EQ(pixelAt(drawn, {10 + c.bluePixel.x, 10 + c.bluePixel.y}), kBlue);
        // Pixel (5, 5) is 2.5 points in, inside the margin, so nothing was drawn there.
        EXPECT_EQ(drawn.at(5, 5).a, 0); // the margin stays clear
    }
}

TEST(PictureTest, MirroredFlipsWhatIsDisplayedForEveryTag)
{
    for (const auto& c : kOrientationCases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        const Picture picture = cornerPicture().withOrientation(c.orientation);
        // Mirroring changes only the tag, so for quarter-turn tags it has to pick the tag that
        // flips the displayed picture left to right, not the stored bitmap.
        const Picture mirror = picture.mirrored();
        EXPECT_TRUE(mirror.sharesBitmapWith(picture));
        EXPECT_EQ(mirror.size(), picture.size());
        const PixelBuffer a = picture.pixels();
        const PixelBuffer b = mirror.pixels();
        // Sampling every third pixel is enough to hit each coloured block as well as the
        // background.
        for (int y = 0; y < a.height; y += 3)
            for (int x = 0; x < a.width; x += 3)
                ASSERT_EQ(b.at(a.width - 1 - x, y), a.at(x, y)) << x << "," << y;
        // Mirroring twice returns to the original tag.
        EXPECT_EQ(mirror.mirrored().orientation(), c.orientation);
    }
}

TEST(PictureTest, CopyPixelsGivesTheDisplayedPixelsInEitherLayout)
{
    // Pixels not set stay at the buffer's initial value; only the two set pixels are checked.
    PixelBuffer source(3, 2);
    source.set(0, 0, {255, 128, 0, 128});
    source.set(2, 1, {10, 20, 30, 255});
    const Picture picture = Picture::fromPixels(source).withOrientation(PictureOrientation::Right);
    const PixelBuffer shown = picture.pixels();
    ASSERT_EQ(shown.width, 2);

    std::vector<std::uint8_t> rgba(shown.rgba.size());
    // The RGBA layout matches pixels() byte for byte, so the displayed buffer is the reference.
    picture.copyPixels(PixelLayout::RGBA, rgba.data());
    EXPECT_EQ(rgba, shown.rgba);

    std::vector<std::uint8_t> argb(shown.rgba.size());
    picture.copyPixels(PixelLayout::ARGBPremultiplied, argb.data());
    // Turned clockwise, the stored top-left pixel shows at the top-right, (1, 0).
    const std::uint8_t* topRight = argb.data() + 4;
    // Bytes run A, R, G, B. Premultiplying by alpha 128 gives R = 255 × 128 / 255 = 128, G = 128 ×
    // 128 / 255 ≈ 64 and B = 0, so green and red are checked within 1 for rounding.
    EXPECT_EQ(topRight[0], 128);
    EXPECT_NEAR(topRight[1], 128, 1);
    EXPECT_NEAR(topRight[2], 64, 1);
    EXPECT_EQ(topRight[3], 0);
    // The stored bottom-right pixel (2, 1) turns to displayed (0, 2). Its offset is 4 bytes × (row
    // 2 × width 2 + 0) = 16. At alpha 255, premultiplying leaves the colours unchanged.
    const std::uint8_t* bottomLeft = argb.data() + 4 * 2 * 2;
    EXPECT_EQ((std::vector<std::uint8_t>(bottomLeft, bottomLeft + 4)), (std::vector<std::uint8_t>{255, 10, 20, 30}));
}

TEST(PictureTest, PNGRoundTripsExactlyAndKeepsAlpha)
{
    PixelBuffer pixels(3, 2);
    pixels.set(0, 0, {10, 20, 30, 255});
    pixels.set(1, 0, {200, 100, 0, 255});
    pixels.set(2, 1, {255, 255, 255, 255});
    // A fully transparent pixel checks that alpha survives the PNG round trip.
    pixels.set(1, 1, {0, 0, 0, 0});
    const std::string png = Picture::fromPixels(pixels).encodePNG();
    ASSERT_TRUE(png.starts_with("\x89PNG"));
    // The scale given to decode is applied, so 3 × 2 pixels become 1.5 × 1 points.
    const auto decoded = Picture::decode(png, 2);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->scale(), 2);
    EXPECT_EQ(decoded->size(), (Size{1.5, 1}));
    EXPECT_EQ(decoded->pixels().rgba, pixels.rgba);
}

TEST(PictureTest, EncodingWritesTheDisplayedPicture)
{
    // Encoding writes the displayed pixels, so the decoded picture is untagged and 20 pixels wide,
    // with red where the Right case puts it.
    const auto decoded = Picture::decode(cornerPicture().withOrientation(PictureOrientation::Right).encodePNG());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->orientation(), PictureOrientation::Up);
    EXPECT_EQ(decoded->pixelWidth(), 20);
    EXPECT_EQ(decoded->pixels().at(17, 2), kRed);
}

TEST(PictureTest, JPEGDecodesCloseToTheOriginal)
{
    // JPEG is lossy, so the checks below use thresholds. The samples sit inside blocks, away from
    // edges where colours bleed.
    const std::string jpeg = cornerPicture().encodeJPEG(95);
    ASSERT_TRUE(jpeg.starts_with("\xFF\xD8\xFF"));
    const auto decoded = Picture::decode(jpeg);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), (Size{40, 20}));
    const Rgba8 red = decoded->pixels().at(4, 4);
    const Rgba8 green = decoded->pixels().at(20, 5);
    EXPECT_GT(red.r, 220);
    EXPECT_LT(red.g, 40);
    EXPECT_GT(green.g, 220);
    EXPECT_LT(green.r, 40);
    // JPEG has no alpha channel; decoded pixels come back opaque.
    EXPECT_EQ(green.a, 255);
}

TEST(PictureTest, BytesThatAreNoPictureGiveNone)
{
    const std::string png = cornerPicture().encodePNG();
    // Covers empty input, text, an unsupported format's header, a PNG cut short, and a JPEG start
    // marker followed by junk; decode must reject each.
    const std::string cases[] = {
        "",
        "hello",
        "GIF89a\x01\x00\x01\x00",
        png.substr(0, 30), // a PNG cut off after its header
        std::string("\xFF\xD8\xFF\xE0", 4) + std::string(40, 'x'),
    };
    for (const auto& bytes : cases)
        EXPECT_FALSE(Picture::decode(bytes)) << bytes.size();
}

TEST(PictureTest, CroppedKeepsOnlyThePartInsideTheBitmap)
{
    const Picture picture = cornerPicture(2);
    // The rect is in stored pixels, not points, and is clipped to the bitmap: x -5..15 and y -5..5
    // become 0..15 by 0..5, giving 15 × 5.
    const auto crop = picture.cropped(Rect::make(-5, -5, 20, 10));
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->pixelWidth(), 15);
    EXPECT_EQ(crop->pixelHeight(), 5);
    // The crop keeps the source's scale.
    EXPECT_EQ(crop->scale(), 2);
    EXPECT_EQ(crop->pixels().at(0, 0), kRed);
    EXPECT_EQ(crop->pixels().at(12, 4), kGreen);

    const auto corner = picture.cropped(Rect::make(35, 15, 100, 100));
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->pixelWidth(), 5);
    EXPECT_EQ(corner->pixels().at(4, 4), kBlue);

    // A rect that touches the bitmap only at its far edge, or lies fully outside it, leaves
    // nothing, so cropped returns none.
    EXPECT_FALSE(picture.cropped(Rect::make(40, 0, 10, 10)));
    EXPECT_FALSE(picture.cropped(Rect::make(-10, -10, 10, 30)));
}

TEST(PictureTest, ABandOfWholeRowsOutlivesThePictureItWasCutFrom)
{
    std::optional<Picture> band;
    PixelBuffer expected(40, 8);
    {
        const Picture picture = cornerPicture(2).withOrientation(PictureOrientation::UpMirrored);
        // The band spans every column, so mirroring cannot change which pixels it holds: stored
        // rows 6 through 13.
        band = picture.cropped(Rect::make(0, 6, 40, 8));
        ASSERT_TRUE(band);
        const PixelBuffer whole = cornerPicture().pixels();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 40; ++x)
                expected.set(x, y, whole.at(x, y + 6));
    }
    // Read after the source picture is gone; the band keeps its own scale and the source's tag.
    EXPECT_EQ(band->scale(), 2);
    EXPECT_EQ(band->orientation(), PictureOrientation::UpMirrored);
    EXPECT_EQ(band->withOrientation(PictureOrientation::Up).pixels().rgba, expected.rgba);
    // Crop coordinates are relative to the band, so row 0 of a one-row crop at y = 7 is the band's
    // stored row 7.
    EXPECT_EQ(*band->storedRow(7), *band->cropped(Rect::make(0, 7, 40, 1))->storedRow(0));
    EXPECT_FALSE(band->encodePNG().empty());
}

class NamedPictureTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Bundle lookups read from an images folder inside the resource directory.
        std::filesystem::create_directories(m_bundle / "images");
        write("plain.png", cornerPicture().encodePNG());
        // A file with an @2x suffix, found below under the name without the suffix.
        write("sharp@2x.png", cornerPicture().encodePNG());
        write("photo.jpg", cornerPicture().encodeJPEG(90));
        // An existing file that cannot be decoded, to show that lookup then returns none.
        write("broken.png", "not a picture");
        Bundle::main().setResourceDirectory(m_bundle.path());
    }
    // Clears the resource directory so later tests do not look up images in this test's temporary
    // folder.
    void TearDown() override { Bundle::main().setResourceDirectory({}); }

    void write(const std::string& name, const std::string& bytes)
    {
        // Binary mode, so encoded bytes are written unchanged.
        std::ofstream(m_bundle.path() / "images" / name, std::ios::binary) << bytes;
    }

    TempDir m_bundle;
};

TEST_F(NamedPictureTest, FindsByNameWithOrWithoutExtensionAndTheDoubleScaleFile)
{
    const auto plain = Picture::named("plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->scale(), 1);
    EXPECT_EQ(plain->size(), (Size{40, 20}));
    ASSERT_TRUE(Picture::named("plain.png"));

    const auto sharp = Picture::named("sharp.png");
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->scale(), 2);
    EXPECT_EQ(sharp->size(), (Size{20, 10}));

    EXPECT_TRUE(Picture::named("photo.jpg"));
    // Only .png may be left off: the JPEG is found by its full name but not without its extension.
    EXPECT_FALSE(Picture::named("photo"));
    EXPECT_FALSE(Picture::named("missing"));
    EXPECT_FALSE(Picture::named("broken"));
    EXPECT_FALSE(Picture::named(""));
}

}
