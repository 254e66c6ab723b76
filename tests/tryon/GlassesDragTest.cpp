/*
 * Drives the glasses-dragging touch handling on a single placed face and checks where the frame
 * and its temples end up. SetUp places one level face, discards the guess alert and keeps the
 * frame view as glass. Each test then feeds Began, Moved and Ended touches through touch() or the
 * drag helper. It checks the frame's centre, the screen's selection and offsets, and the temples,
 * which are rebuilt from the moved rim corners to the recorded ears.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "FittingFixture.h"

namespace {

// One face placed level at C (350, 200): the frame (242.5, 157, 215, 86), temples on both sides.
// The drag square's half side is a tenth of the frame's width: 21.5.
class DragTest : public FittingTest {
protected:
    // Midpoint of the eyes (300, 200) and (400, 200). The frame is 215 wide, so its origin is 350
    // - 107.5 = 242.5 and 200 - 43 = 157.
    static constexpr Point kCentre { 350, 200 };
    // A tenth of 215. A drag moves the centre at most this far from kCentre along each axis.
    static constexpr double kMargin = 21.5;

    void SetUp() override
    {
        FittingTest::SetUp();
        place(reply({ { { 300, 200 }, { 400, 200 } } }), { { { 200, 170 }, { 520, 170 } } });
        // Drops the guess alert that the placement raises, so the tests start with none pending.
        takeAlerts();
        glass = withTag(0);
        ASSERT_TRUE(glass);
    }

    // Sends Began at from, then steps Moved touches at evenly spaced points whose last one equals
    // to, then Ended at to. More steps keep each move small, so the finger stays over the frame as
    // it follows.
    void drag(Point from, Point to, int steps = 8)
    {
        touch(from, TouchPhase::Began);
        for (int i = 1; i <= steps; ++i) {
            const double t = double(i) / steps;
            touch({ from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t }, TouchPhase::Moved);
        }
        touch(to, TouchPhase::Ended);
    }

    // The temple reaches from the moved rim corner to its ear.
    void expectTempleFollows(int tag, Point corner, Point ear)
    {
        auto temple = withTag(tag);
        ASSERT_TRUE(temple);
        EXPECT_NEAR(temple->bounds().width(), std::hypot(corner.x - ear.x, corner.y - ear.y), 1e-3);
        EXPECT_NEAR(temple->center().x, (corner.x + ear.x) / 2, 1e-3);
        EXPECT_NEAR(temple->center().y, (corner.y + ear.y) / 2 + temple->bounds().height() / 2, 1e-3);
    }

    std::shared_ptr<ImageView> glass;
};

TEST_F(DragTest, ALongDragRightStopsAtTheSquaresEdgeWithTheTemplesFollowing)
{
    // 90 points right is far past the 21.5 limit, so the centre stops at 350 + 21.5 = 371.5.
    drag({ 330, 190 }, { 420, 190 }, 30);
    EXPECT_EQ(screen->moveTag(), 0);
    EXPECT_DOUBLE_EQ(glass->center().x, kCentre.x + kMargin);
    EXPECT_DOUBLE_EQ(glass->center().y, kCentre.y);
    EXPECT_EQ(glass->bounds().size, (Size { 215, 86 })) << "only the centre moves";

    // The rim corners lie 86 * 10 / 160 = 5.375 below the frame's top. The right corner is column
    // 399 of 400 shown at 215 wide: 214.4625.
    const Point upperLeft { glass->frame().minX(), glass->frame().minY() + 5.375 };
    const Point upperRight { glass->frame().minX() + 214.4625, upperLeft.y };
    expectTempleFollows(1000, upperLeft, pointAt(screen->earLArr(), 0));
    expectTempleFollows(10000, upperRight, pointAt(screen->earRArr(), 0));
    // 86 * 140 / 160 = 75.25, the height given at placement.
    const double heightBefore = 86.0 * 140 / 160;
    EXPECT_NEAR(withTag(1000)->bounds().height(), heightBefore, 1e-4) << "the temple keeps its height";
}

TEST_F(DragTest, ADiagonalDragStopsAtTheSquaresCorner)
{
    // The offset is (-60, -60), and each axis is clamped on its own to -21.5.
    drag({ 300, 170 }, { 240, 110 }, 6); // the finger stays inside the moving frame
    EXPECT_DOUBLE_EQ(glass->center().x, kCentre.x - kMargin);
    EXPECT_DOUBLE_EQ(glass->center().y, kCentre.y - kMargin);
    EXPECT_NEAR(std::hypot(glass->center().x - kCentre.x, glass->center().y - kCentre.y), kMargin * std::numbers::sqrt2, 1e-9);
}

TEST_F(DragTest, OutsideTheFrameTheFingerMovesNothingAndBackInsideTheWholeOffsetApplies)
{
    // Each Moved touch applies its offset from the last applied point. From (350, 190) to (355,
    // 192) the centre goes from (350, 200) to (355, 202).
    touch({ 350, 190 }, TouchPhase::Began);
    touch({ 355, 192 }, TouchPhase::Moved);
    EXPECT_EQ(glass->center(), (Point { 355, 202 }));
    touch({ 355, 300 }, TouchPhase::Moved); // below the frame
    EXPECT_EQ(glass->center(), (Point { 355, 202 }));
    // The offset is still measured, 300 - 192 = 108, but it is not applied, and startPoint stays
    // at the last applied point.
    EXPECT_FLOAT_EQ(screen->Dy(), 108);
    EXPECT_EQ(screen->startPoint(), (Point { 355, 192 }));
    touch({ 365, 200 }, TouchPhase::Moved); // back in: 10 right and 8 down from the last applied move
    EXPECT_EQ(glass->center(), (Point { 365, 210 }));
    touch({ 365, 200 }, TouchPhase::Ended);
}

TEST_F(DragTest, ATouchWhereATempleCoversTheFrameSelectsNothing)
{
    const Rect temple = withTag(1000)->frame();
    const Point covered { 245, 200 };
    // The left temple at x 242.5 and below overlaps the frame's left edge, so the point lies
    // inside both views.
    ASSERT_TRUE(temple.contains(covered) && glass->frame().contains(covered));
    drag(covered, { 265, 205 });
    // The touch picks 152 rather than the frame's tag 0, so the frame stays at kCentre while Dx
    // still records 265 - 245 = 20.
    EXPECT_EQ(screen->moveTag(), 152);
    EXPECT_EQ(glass->center(), kCentre);
    EXPECT_FLOAT_EQ(screen->Dx(), 20);
}

TEST_F(DragTest, ASelectionOutlivesATouchElsewhereAndTheDragMeasuresFromThere)
{
    // Selects the frame and moves it to (352, 200).
    drag({ 350, 200 }, { 352, 200 }, 1);
    ASSERT_EQ(screen->moveTag(), 0);
    touch({ 600, 500 }, TouchPhase::Began); // no view there
    EXPECT_EQ(screen->moveTag(), 0);
    touch({ 600, 500 }, TouchPhase::Ended);
    // The frame's bottom is 157 + 86 = 243, so 244 misses it, yet tag 0 stays selected.
    touch({ 360, 244 }, TouchPhase::Began); // just under the frame
    EXPECT_EQ(screen->moveTag(), 0);
    touch({ 362, 240 }, TouchPhase::Moved);
    // Moving (+2, -4) from (360, 244) takes (352, 200) to (354, 196).
    EXPECT_EQ(glass->center(), (Point { 354, 196 }));
    touch({ 362, 240 }, TouchPhase::Ended);
}

TEST_F(DragTest, AnUprightTempleWhenItsCornerComesWithinAPointOfTheEar)
{
    // An ear just left of where the upper-left corner lands after a 10-point move.
    screen->earLArr()[0] = FaceListEntry::pointText({ 252.5 - 0.4, 250 });
    drag({ 350, 200 }, { 360, 200 }, 1);
    const auto t = withTag(1000)->transform();
    EXPECT_NEAR(std::atan2(t.b, t.a), -std::numbers::pi / 2, 1e-6);
}

} // namespace
