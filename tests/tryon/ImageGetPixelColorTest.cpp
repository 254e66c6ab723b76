/*
 * Checks the four opaque-pixel scans of ImageGetPixelColor and its alpha reader on small generated
 * pictures. Each scan looks for a pixel whose alpha is above 100 and maps its pixel column and row
 * onto the shown size by the ratio of shown to pixel size. If no pixel qualifies, the scan returns
 * the origin. framePicture builds the inputs, scanAll runs all four scans on one picture, and
 * expectPoint compares within float accuracy. The last test checks the working bitmap the scans
 * draw into: alpha first, then premultiplied colour.
 */
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tryon/ImageGetPixelColor.h"

namespace {

// One pixel for framePicture to set; alpha defaults to fully opaque, and alpha is the only channel
// the scans look at.
struct Dot {
    int x;
    int y;
    std::uint8_t alpha = 255;
};

// A transparent frame picture with the given pixels set, in a colour that is no help to the scan.
Picture framePicture(int width, int height, const std::vector<Dot>& dots, double scale = 1)
{
    // A new PixelBuffer starts transparent, which the empty-dots test relies on: with no dots,
    // every scan falls back to the origin.
    PixelBuffer pixels(width, height);
    for (const Dot& dot : dots)
        pixels.set(dot.x, dot.y, {0, 0, 0, dot.alpha});
    // scale only changes the picture's size in points; the scans read the stored bitmap, as the
    // tag-and-scale test shows.
    return Picture::fromPixels(pixels, scale);
}

// The scans compute in single precision: 50 * (30 / 100) is 15 to float accuracy, not exactly.
void expectPoint(Point actual, Point expected)
{
    EXPECT_FLOAT_EQ(static_cast<float>(actual.x), static_cast<float>(expected.x));
    EXPECT_FLOAT_EQ(static_cast<float>(actual.y), static_cast<float>(expected.y));
}

struct Corners {
    Point left, right, lowLeft, lowRight;
};

// Runs all four scans on one picture and shown size, so each test can check every corner together.
Corners scanAll(const Picture& picture, Size size)
{
    return {ImageGetPixelColor::getPixelPointInImageLeft(picture, size),
        ImageGetPixelColor::getPixelPointInImageRight(picture, size),
        ImageGetPixelColor::getPixelPointInImageLowLeft(picture, size),
        ImageGetPixelColor::getPixelPointInImageLowRight(picture, size)};
}

TEST(ImageGetPixelColorTest, TransparentPictureGivesTheOriginEverywhere)
{
    // A 30 x 20 picture shown at 100 x 50 with no pixel above alpha 100, so every scan returns
    // Point{}.
    const Corners c = scanAll(framePicture(30, 20, {}), {100, 50});
    EXPECT_EQ(c.left, (Point{}));
    EXPECT_EQ(c.right, (Point{}));
    EXPECT_EQ(c.lowLeft, (Point{}));
    EXPECT_EQ(c.lowRight, (Point{}));
}

TEST(ImageGetPixelColorTest, ScalesThePixelToTheShownSize)
{
    // Leftmost opaque pixel at column 50, row 30 of a 200 x 100 picture shown at 100 x 50 points.
    const Picture picture = framePicture(200, 100, {{50, 30}, {120, 10}, {60, 80}});
    // Both ratios are 0.5 (100/200 and 50/100), so (50,30) maps to (25,15) and the rightmost
    // (120,10) to (60,5); the lowest dot (60,80) is in neither edge column, so the lower scans
    // agree with the upper ones.
    const Corners c = scanAll(picture, {100, 50});
    expectPoint(c.left, {25, 15});
    expectPoint(c.right, {60, 5});
    expectPoint(c.lowLeft, {25, 15});
    expectPoint(c.lowRight, {60, 5});
}

TEST(ImageGetPixelColorTest, ColumnDecidesFirstThenRowWithinIt)
{
    // Two pixels in the leftmost and in the rightmost opaque column; a lower pixel further in.
    const Picture picture = framePicture(10, 10, {{2, 3}, {2, 7}, {3, 9}, {8, 1}, {8, 6}, {5, 0}});
    // Shown size equals pixel size, so points are pixel coordinates. Column 2 is the leftmost: the
    // upper scan takes its top row 3 and the lower scan its lowest row 7, passing over (3,9),
    // which is lower but one column in. Column 8 likewise gives rows 1 and 6.
    const Corners c = scanAll(picture, {10, 10});
    EXPECT_EQ(c.left, (Point{2, 3}));
    EXPECT_EQ(c.lowLeft, (Point{2, 7}));
    EXPECT_EQ(c.right, (Point{8, 1}));
    EXPECT_EQ(c.lowRight, (Point{8, 6}));
}

TEST(ImageGetPixelColorTest, LowerScansSkipTheTopAndBottomRows)
{
    // Opaque pixels only in row 0: the upper scans find them, while the lower scans skip that row
    // and find nothing.
    const Corners topOnly = scanAll(framePicture(10, 10, {{3, 0}, {6, 0}}), {10, 10});
    EXPECT_EQ(topOnly.left, (Point{3, 0}));
    EXPECT_EQ(topOnly.right, (Point{6, 0}));
    EXPECT_EQ(topOnly.lowLeft, (Point{}));
    EXPECT_EQ(topOnly.lowRight, (Point{}));

    // The bottom row is never seen by the lower scans, so they settle on the inner pixel.
    const Corners bottom = scanAll(framePicture(10, 10, {{1, 9}, {4, 5}}), {10, 10});
    EXPECT_EQ(bottom.left, (Point{1, 9}));
    EXPECT_EQ(bottom.lowLeft, (Point{4, 5}));

    // With 1 or 2 rows every row is the top or the bottom, so the lower scans see nothing. The
    // left answer (0,0) is both column 0 row 0 and the fallback. The right answer is column 3
    // times 8/4, which gives x 6.
    for (int height : {1, 2}) {
        SCOPED_TRACE(height);
        std::vector<Dot> all;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 4; ++x)
                all.push_back({x, y});
        const Corners c = scanAll(framePicture(4, height, all), {8, 8});
        EXPECT_EQ(c.left, (Point{}));
        EXPECT_EQ(c.right, (Point{6, 0}));
        EXPECT_EQ(c.lowLeft, (Point{}));
        EXPECT_EQ(c.lowRight, (Point{}));
    }
}

TEST(ImageGetPixelColorTest, OpaqueMeansAlphaAboveOneHundred)
{
    // At width 100 the dots lie inside the runs of pixels that are tested together.
    for (const int width : {10, 100}) {
        SCOPED_TRACE(width);
        // unit keeps the dots at the same relative place at both widths: columns 2 and 7 at width
        // 10, columns 20 and 70 at width 100.
        const int unit = width / 10;
        const Size shown{static_cast<double>(width), 10};
        // Alpha 100 does not count and 101 does, so the left scan passes over column 2·unit and
        // settles on 7·unit; the right scan mirrors this from the other side.
        expectPoint(ImageGetPixelColor::getPixelPointInImageLeft(framePicture(width, 10, {{2 * unit, 2, 100}, {7 * unit, 4, 101}}), shown),
            {7.0 * unit, 4});
        expectPoint(ImageGetPixelColor::getPixelPointInImageRight(framePicture(width, 10, {{8 * unit, 2, 100}, {3 * unit, 4, 101}}), shown),
            {3.0 * unit, 4});
    }
}

TEST(ImageGetPixelColorTest, EdgeColumnsGiveZeroAndJustShortOfTheWidth)
{
    // A 3 x 5 picture shown at 100 x 50: row 2 maps to 2 × 10 = 20 and column 0 maps to exactly 0,
    // while the last column 2 maps to 100 × 2/3, never to the full width.
    const Corners c = scanAll(framePicture(3, 5, {{0, 2}, {2, 2}}), {100, 50});
    EXPECT_EQ(c.left, (Point{0, 20}));
    // Single precision, divided before multiplying: 100 * (2 / 3) in float.
    EXPECT_EQ(c.right.x, static_cast<double>(100.0f * (2.0f / 3.0f)));
    EXPECT_LT(c.right.x, 100);
    EXPECT_EQ(c.right.y, 20);
}

TEST(ImageGetPixelColorTest, ScansTheStoredBitmapWhateverTheTagAndScale)
{
    const Picture stored = framePicture(20, 10, {{4, 3}}, 2);
    // At scale 2 the picture is 10 x 5 points, yet scanning at 20 x 10 returns the raw pixel
    // (4,3), so the scan uses pixel dimensions. Retagging the orientation does not move the result
    // either.
    const Point upright = ImageGetPixelColor::getPixelPointInImageLeft(stored, {20, 10});
    EXPECT_EQ(upright, (Point{4, 3}));
    EXPECT_EQ(ImageGetPixelColor::getPixelPointInImageLeft(stored.withOrientation(PictureOrientation::Right), {20, 10}),
        upright);
}

TEST(ImageGetPixelColorTest, PixelColorReadsTheAlphaByteAtTheRoundedPoint)
{
    const Picture picture = framePicture(10, 10, {{3, 4, 77}, {9, 9, 255}});
    // Coordinates round to the nearest pixel: (3.4,3.6) and (2.6,4.4) both land on (3,4), whose
    // alpha is 77. An unset pixel reads 0, and x 10 lies outside a 10-wide picture and also reads
    // 0.
    EXPECT_EQ(ImageGetPixelColor::getPixelColorAtLocation({3.4, 3.6}, picture), 77);
    EXPECT_EQ(ImageGetPixelColor::getPixelColorAtLocation({2.6, 4.4}, picture), 77);
    EXPECT_EQ(ImageGetPixelColor::getPixelColorAtLocation({9, 9}, picture), 255);
    EXPECT_EQ(ImageGetPixelColor::getPixelColorAtLocation({5, 5}, picture), 0);
    EXPECT_EQ(ImageGetPixelColor::getPixelColorAtLocation({10, 2}, picture), 0); // outside
}

TEST(ImageGetPixelColorTest, WorkingBitmapIsAlphaFirstAndPremultiplied)
{
    PixelBuffer pixels(2, 1);
    pixels.set(1, 0, {255, 128, 0, 128});
    const Picture picture = Picture::fromPixels(pixels);
    // The context takes the picture's 2 x 1 pixel size at four bytes per pixel, so the second
    // pixel starts at byte 4.
    auto context = ImageGetPixelColor::createARGBBitmapContextFromImage(picture);
    ASSERT_TRUE(context);
    ASSERT_EQ(context->width, 2);
    ASSERT_EQ(context->height, 1);
    context->draw(picture);
    EXPECT_EQ(context->argb[0], 0);
    EXPECT_EQ(context->argb[4], 128); // alpha
    // Premultiplied means each colour is scaled by alpha 128/255: red 255 becomes about 128 and
    // green 128 about 64, hence the tolerance of one.
    EXPECT_NEAR(context->argb[5], 128, 1); // red, premultiplied
    EXPECT_NEAR(context->argb[6], 64, 1);
    EXPECT_EQ(context->argb[7], 0);
}

}
