/*
 * Tests Rotate_Flip on a 200 x 100 green picture whose top-left 20-pixel corner is red. The
 * rotations and flips change only the orientation tag, following a fixed table, and return a
 * picture at scale 1 that shares the bitmap. rotateImageToOrientationUp instead redraws the pixels
 * into a new upright bitmap. The tests check the table, that the operations undo each other, the
 * shared bitmap and sizes, and that transparency survives the redraw.
 */
#include <array>

#include <gtest/gtest.h>

#include "tryon/Rotate_Flip.h"

namespace {

using O = PictureOrientation;
// All eight tags, for the checks that must hold whatever the starting tag.
constexpr std::array<O, 8> kAll {O::Up, O::Down, O::Left, O::Right, O::UpMirrored, O::DownMirrored, O::LeftMirrored,
    O::RightMirrored};

// At scale 2 the picture is 100 x 50 points; the red corner shows where the top-left pixel ends
// up.
Picture picture200x100(double scale = 2)
{
    PixelBuffer pixels(200, 100);
    pixels.fill(Rect::make(0, 0, 200, 100), {0, 255, 0, 255});
    pixels.fill(Rect::make(0, 0, 20, 20), {255, 0, 0, 255}); // red top-left corner
    return Picture::fromPixels(pixels, scale);
}

TEST(Rotate_FlipTest, RetaggingFollowsTheTable)
{
    struct Row {
        O source, counterClockwise, clockwise, halfTurn, horizontal, vertical;
    };
    // Mirrored tags turn the other way round: Up goes to Left counter-clockwise, but UpMirrored
    // goes to RightMirrored.
    const Row table[] = {
        {O::Up, O::Left, O::Right, O::Down, O::UpMirrored, O::DownMirrored},
        {O::Down, O::Right, O::Left, O::Up, O::DownMirrored, O::UpMirrored},
        {O::Left, O::Down, O::Up, O::Right, O::RightMirrored, O::LeftMirrored},
        {O::Right, O::Up, O::Down, O::Left, O::LeftMirrored, O::RightMirrored},
        {O::UpMirrored, O::RightMirrored, O::LeftMirrored, O::DownMirrored, O::Up, O::Down},
        {O::DownMirrored, O::LeftMirrored, O::RightMirrored, O::UpMirrored, O::Down, O::Up},
        {O::LeftMirrored, O::UpMirrored, O::DownMirrored, O::RightMirrored, O::Right, O::Left},
        {O::RightMirrored, O::DownMirrored, O::UpMirrored, O::LeftMirrored, O::Left, O::Right},
    };
    const Picture base = picture200x100();
    for (const Row& row : table) {
        SCOPED_TRACE(static_cast<int>(row.source));
        const Picture source = base.withOrientation(row.source);
        EXPECT_EQ(Rotate_Flip::rotate90CounterClockwise(source)->orientation(), row.counterClockwise);
        EXPECT_EQ(Rotate_Flip::rotate90Clockwise(source)->orientation(), row.clockwise);
        EXPECT_EQ(Rotate_Flip::rotate180(source)->orientation(), row.halfTurn);
        // Flipping both ways is the same as a half turn, so flipAll shares the halfTurn column.
        EXPECT_EQ(Rotate_Flip::flipAll(source)->orientation(), row.halfTurn);
        EXPECT_EQ(Rotate_Flip::flipHorizontal(source)->orientation(), row.horizontal);
        EXPECT_EQ(Rotate_Flip::flipVertical(source)->orientation(), row.vertical);
    }
}

TEST(Rotate_FlipTest, HalfTurnsAndFlipsUndoThemselvesAndQuarterTurnsCancel)
{
    const Picture base = picture200x100();
    for (O tag : kAll) {
        SCOPED_TRACE(static_cast<int>(tag));
        const Picture p = base.withOrientation(tag);
        // Two half turns, the same flip twice, or a quarter turn each way brings every tag back to
        // where it started.
        EXPECT_EQ(Rotate_Flip::rotate180(*Rotate_Flip::rotate180(p))->orientation(), tag);
        EXPECT_EQ(Rotate_Flip::flipHorizontal(*Rotate_Flip::flipHorizontal(p))->orientation(), tag);
        EXPECT_EQ(Rotate_Flip::flipVertical(*Rotate_Flip::flipVertical(p))->orientation(), tag);
        EXPECT_EQ(Rotate_Flip::rotate90Clockwise(*Rotate_Flip::rotate90CounterClockwise(p))->orientation(), tag);
    }
}

TEST(Rotate_FlipTest, RetaggedPictureSharesTheBitmapAtScaleOne)
{
    const Picture base = picture200x100(2);
    ASSERT_EQ(base.size(), (Size{100, 50}));
    const auto flipped = Rotate_Flip::flipHorizontal(base);
    ASSERT_TRUE(flipped);
    EXPECT_TRUE(flipped->sharesBitmapWith(base));
    // Scale drops from 2 to 1, so the size becomes the raw 200 x 100 pixels; a quarter turn swaps
    // it to 100 x 200.
    EXPECT_EQ(flipped->scale(), 1);
    EXPECT_EQ(flipped->size(), (Size{200, 100}));
    const auto turned = Rotate_Flip::rotate90Clockwise(base);
    EXPECT_EQ(turned->scale(), 1);
    EXPECT_EQ(turned->size(), (Size{100, 200}));
}

TEST(Rotate_FlipTest, OrientationUpRedrawsThePixelsUpright)
{
    // Tagged left at scale 2: shown as 50 x 100 points.
    const Picture left = picture200x100(2).withOrientation(O::Left);
    ASSERT_EQ(left.size(), (Size{50, 100}));
    // A Left-tagged picture shows as 50 x 100 points at scale 2; redrawn upright at scale 1 it
    // becomes 100 x 200 pixels in a new bitmap.
    const auto upright = Rotate_Flip::rotateImageToOrientationUp(left);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->orientation(), O::Up);
    EXPECT_EQ(upright->scale(), 1);
    EXPECT_EQ(upright->pixelWidth(), 100);
    EXPECT_EQ(upright->pixelHeight(), 200);
    EXPECT_FALSE(upright->sharesBitmapWith(left));
    // Turned a quarter counter-clockwise, the red top-left corner is now bottom-left; the stored
    // pixels agree with what the tagged picture showed.
    const PixelBuffer pixels = upright->pixels();
    EXPECT_EQ(pixels.at(5, 195), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(pixels.at(5, 5), (Rgba8{0, 255, 0, 255}));
    // The whole buffer is compared, not just the two sampled pixels.
    EXPECT_EQ(pixels.rgba, left.pixels().rgba);
}

TEST(Rotate_FlipTest, OrientationUpKeepsTransparency)
{
    PixelBuffer pixels(4, 2);
    pixels.set(0, 0, {255, 0, 0, 255});
    // Down is a half turn, so the red pixel at (0,0) of a 4 x 2 picture lands at (3,1). Pixels
    // that were never set stay transparent instead of being filled.
    const auto upright = Rotate_Flip::rotateImageToOrientationUp(Picture::fromPixels(pixels).withOrientation(O::Down));
    ASSERT_TRUE(upright);
    const PixelBuffer result = upright->pixels();
    EXPECT_EQ(result.at(3, 1), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(result.at(0, 0).a, 0);
}

}
