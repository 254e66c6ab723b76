/*
 * Checks the raster drawing layer. ImageContext holds pixels sized by point size times scale,
 * starts them either transparent or opaque black, and hands them out as Pictures. Canvas draws
 * into those pixels under a save/restore stack of transform, clip and alpha. Tests draw shapes and
 * probe single pixels, choosing points well inside or outside each shape so edge blending never
 * decides a result.
 */
#include <numbers>

#include <gtest/gtest.h>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageContext.h"

namespace {

const Color kRed = Color::rgb(1, 0, 0);

// The wide thresholds accept blended values, not just pure red.
bool isRed(Rgba8 p) { return p.r > 200 && p.g < 50 && p.b < 50 && p.a > 200; }

TEST(ImageContextTest, PixelSizeFollowsScaleAndOpacitySetsTheStart)
{
    ImageContext clear(Size{768, 1024}, false, 2);
    // 768 by 1024 points at scale 2 give 1536 by 2048 pixels.
    EXPECT_EQ(clear.pixelWidth(), 1536);
    EXPECT_EQ(clear.pixelHeight(), 2048);
    const Picture picture = clear.picture();
    EXPECT_EQ(picture.scale(), 2);
    EXPECT_EQ(picture.size(), (Size{768, 1024}));
    EXPECT_EQ(picture.pixels().at(100, 100).a, 0);

    ImageContext opaque(Size{10.5, 3}, true, 1);
    // A width of 10.5 at scale 1 gives 11 pixels, so fractional sizes round up.
    EXPECT_EQ(opaque.pixelWidth(), 11);
    EXPECT_EQ(opaque.picture().pixels().at(0, 0), (Rgba8{0, 0, 0, 255}));
}

TEST(ImageContextTest, PictureIsASnapshot)
{
    ImageContext context(Size{4, 4}, false, 1);
    const Picture before = context.picture();
    context.canvas().fillRect(Rect::make(0, 0, 4, 4), kRed);
    // A picture taken before drawing keeps its old pixels, so picture() is a snapshot and not a
    // live view.
    EXPECT_EQ(before.pixels().at(1, 1).a, 0);
    EXPECT_TRUE(isRed(context.picture().pixels().at(1, 1)));
}

TEST(ImageContextTest, TakePictureHandsOverWhatWasDrawn)
{
    for (const bool opaque : {false, true}) {
        for (const double scale : {1.0, 2.0}) {
            ImageContext context(Size {8, 6}, opaque, scale);
            context.canvas().fillRect(Rect::make(0, 0, 4, 6), kRed);
            const Picture copy = context.picture();
            const Picture taken = context.takePicture();
            EXPECT_EQ(taken.scale(), scale);
            EXPECT_EQ(taken.size(), (Size {8, 6}));
            const PixelBuffer pixels = taken.pixels();
            EXPECT_EQ(pixels.width, static_cast<int>(8 * scale));
            EXPECT_TRUE(isRed(pixels.at(1, 1)));
            // Red covers only x below 4 points, so pixel 6 times scale shows the starting state:
            // alpha 255 when opaque, 0 when not.
            EXPECT_EQ(pixels.at(static_cast<int>(6 * scale), 1).a, opaque ? 255 : 0);
            EXPECT_EQ(pixels.rgba, copy.pixels().rgba);
        }
    }
}

TEST(CanvasTest, TransformedFillLandsWhereTheGeometrySays)
{
    ImageContext context(Size{100, 100}, false, 1);
    Canvas& canvas = context.canvas();
    // A 20 x 10 bar turned a quarter clockwise about (50, 50): it covers x 40..50, y 50..70.
    const auto transform = AffineTransform::makeRotation(std::numbers::pi / 2).concat(AffineTransform::makeTranslation(50, 50));
    canvas.save();
    canvas.concat(transform);
    canvas.fillRect(Rect::make(0, 0, 20, 10), kRed);
    canvas.restore();
    // Restore brings the transform back to identity.
    EXPECT_EQ(canvas.currentTransform(), AffineTransform::identity());

    const Rect expected = transform.apply(Rect::make(0, 0, 20, 10));
    EXPECT_NEAR(expected.minX(), 40, 1e-9);
    EXPECT_NEAR(expected.minY(), 50, 1e-9);
    const PixelBuffer pixels = context.picture().pixels();
    EXPECT_TRUE(isRed(pixels.at(45, 60)));
    EXPECT_TRUE(isRed(pixels.at(41, 69)));
    EXPECT_EQ(pixels.at(55, 55).a, 0);
    EXPECT_EQ(pixels.at(45, 45).a, 0);
}

TEST(CanvasTest, ScaleTwoDrawsEachPointAsFourPixels)
{
    ImageContext context(Size{10, 10}, false, 2);
    // The 1-point square at (2, 2) covers pixels 4 and 5 on each axis at scale 2. Pixels 3 and 6
    // stay clear.
    context.canvas().fillRect(Rect::make(2, 2, 1, 1), kRed);
    const PixelBuffer pixels = context.picture().pixels();
    EXPECT_TRUE(isRed(pixels.at(4, 4)));
    EXPECT_TRUE(isRed(pixels.at(5, 5)));
    EXPECT_EQ(pixels.at(3, 4).a, 0);
    EXPECT_EQ(pixels.at(6, 5).a, 0);
}

TEST(CanvasTest, BorderLiesInsideTheRectAndFollowsTheCorners)
{
    ImageContext context(Size{60, 60}, false, 1);
    // The 2-wide border lies inside 10..50, covering pixels 10, 11, 48 and 49. Pixels 9, 12 and 50
    // stay clear.
    context.canvas().strokeRoundedRect(Rect::make(10, 10, 40, 40), 0, 2, kRed);
    // Inset by 5, the second border runs from 15 to 45 with radius 10 and a width of 1.
    context.canvas().strokeRoundedRect(Rect::make(10, 10, 40, 40).insetBy(5, 5), 10, 1, Color::rgb(0, 0, 1));
    const PixelBuffer pixels = context.picture().pixels();
    EXPECT_TRUE(isRed(pixels.at(10, 30)));
    EXPECT_TRUE(isRed(pixels.at(11, 30)));
    EXPECT_TRUE(isRed(pixels.at(49, 30)));
    EXPECT_EQ(pixels.at(9, 30).a, 0);
    EXPECT_EQ(pixels.at(50, 30).a, 0);
    EXPECT_EQ(pixels.at(12, 30).a, 0);
    EXPECT_EQ(pixels.at(30, 30).a, 0);
    // The rounded border: its straight side is drawn, its corner is cut away.
    EXPECT_GT(pixels.at(15, 30).b, 200);
    EXPECT_EQ(pixels.at(15, 15).a, 0);
}

TEST(CanvasTest, ClipsAndAlphaStackUntilRestore)
{
    ImageContext context(Size{40, 40}, false, 1);
    Canvas& canvas = context.canvas();
    canvas.save();
    // A 20 by 20 clip with radius 10 is a circle centred on (10, 10). Half alpha turns full red
    // into an alpha of about 128 there.
    canvas.clipToRoundedRect(Rect::make(0, 0, 20, 20), 10);
    canvas.multiplyAlpha(0.5);
    canvas.fillRect(Rect::make(0, 0, 40, 40), kRed);
    canvas.restore();
    canvas.fillRect(Rect::make(30, 30, 10, 10), kRed);
    const PixelBuffer pixels = context.picture().pixels();
    EXPECT_NEAR(pixels.at(10, 10).a, 128, 2);
    EXPECT_EQ(pixels.at(0, 0).a, 0); // cut by the rounded corner
    EXPECT_EQ(pixels.at(25, 10).a, 0);
    EXPECT_EQ(pixels.at(35, 35).a, 255); // after restore: neither clip nor alpha
}

TEST(CanvasTest, ClearRectPunchesATransparentHole)
{
    ImageContext context(Size{20, 20}, true, 1);
    context.canvas().fillRect(Rect::make(0, 0, 20, 20), kRed);
    // On an opaque context, clearRect sets alpha to 0 instead of painting over.
    context.canvas().clearRect(Rect::make(5, 5, 5, 5));
    const PixelBuffer pixels = context.picture().pixels();
    EXPECT_EQ(pixels.at(7, 7).a, 0);
    EXPECT_TRUE(isRed(pixels.at(12, 12)));
}

TEST(CanvasTest, EllipsesPolygonsAndLines)
{
    ImageContext context(Size{100, 100}, false, 1);
    Canvas& canvas = context.canvas();
    canvas.fillEllipse(Rect::make(0, 0, 40, 40), kRed);
    // The triangle's slanted edge is x + y = 100. (65, 5) gives 70, which is inside, and (95, 35)
    // gives 130, which is outside.
    canvas.fillPolygon({{60, 0}, {100, 0}, {60, 40}}, kRed);
    canvas.strokeLine({0, 80}, {100, 80}, 4, kRed);
    // The ring is centred on (60, 60) with radius 10. (50, 60) lies on it, and its centre stays
    // empty.
    canvas.strokeEllipse(Rect::make(50, 50, 20, 20), 2, kRed);
    const PixelBuffer pixels = context.picture().pixels();
    EXPECT_TRUE(isRed(pixels.at(20, 20)));
    EXPECT_EQ(pixels.at(2, 2).a, 0); // outside the circle, inside its box
    EXPECT_TRUE(isRed(pixels.at(65, 5)));
    EXPECT_EQ(pixels.at(95, 35).a, 0);
    EXPECT_TRUE(isRed(pixels.at(50, 79)));
    EXPECT_EQ(pixels.at(50, 83).a, 0);
    EXPECT_TRUE(isRed(pixels.at(50, 60)));
    EXPECT_EQ(pixels.at(60, 60).a, 0); // the ring's middle
}

}
