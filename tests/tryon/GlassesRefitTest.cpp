/*
 * Checks refitGlasses, which swaps the frame and temple pictures on faces already placed. SetUp
 * places two level faces with temples on both sides and clears the alerts. With no selection
 * (moveTag unset), each frame keeps its top-left corner and is resized to the new picture's
 * aspect. With moveTag set, only that face changes, keeping its centre, and its temples are
 * rebuilt from the new rim corners to the recorded ears. Missing pictures either change nothing or
 * leave the temples as they were, and the progress overlay is taken down.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "FittingFixture.h"

namespace {

// Two faces placed level, with temples on both sides of each.
class RefitTest : public FittingTest {
protected:
    void SetUp() override
    {
        FittingTest::SetUp();
        place(reply({ { { 150, 300 }, { 250, 300 } }, { { 500, 300 }, { 600, 300 } } }),
            { { { 50, 280 }, { 350, 280 } }, { { 400, 280 }, { 700, 280 } } });
        takeAlerts();
        ASSERT_EQ(tags(), (std::vector<int> { 1000, 10000, 0, 1001, 10001, 1 }));
    }

    // Frames and transforms of every placed view, by tag order.
    [[nodiscard]] std::vector<std::pair<Rect, AffineTransform>> geometry() const
    {
        std::vector<std::pair<Rect, AffineTransform>> all;
        for (const auto& child : screen->tryImgView()->subviews())
            all.emplace_back(child->frame(), child->transform());
        return all;
    }

    // For a pure rotation, b is the sine and a the cosine, so this is the turn angle.
    static double angleOf(const View& view) { return std::atan2(view.transform().b, view.transform().a); }
};

void expectSameGeometry(const std::vector<std::pair<Rect, AffineTransform>>& a,
    const std::vector<std::pair<Rect, AffineTransform>>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].first.origin.x, b[i].first.origin.x, 1e-3) << i;
        EXPECT_NEAR(a[i].first.origin.y, b[i].first.origin.y, 1e-3) << i;
        EXPECT_NEAR(a[i].first.size.width, b[i].first.size.width, 1e-3) << i;
        EXPECT_NEAR(a[i].first.size.height, b[i].first.size.height, 1e-3) << i;
        // Only b is compared. For rotations this separates angles whose sines differ.
        EXPECT_NEAR(a[i].second.b, b[i].second.b, 1e-6) << i;
    }
}

TEST_F(RefitTest, TheSameFrameAgainKeepsEveryViewWhereThePlacementPutIt)
{
    const auto before = geometry();
    const Json corners = screen->newupleftArr();
    // Shows the progress overlay so the test can check that the refit removes it.
    KQUtil::addProgressHUBInView(screen->view(), std::nullopt, {});
    screen->refitGlasses(frame(), temple());
    expectSameGeometry(geometry(), before);
    EXPECT_EQ(screen->newupleftArr(), corners);
    EXPECT_FALSE(overlayUp());
}

TEST_F(RefitTest, ATallerFrameWithNoneSelectedKeepsEachTopEdgeAndGrowsDownward)
{
    const Rect first = withTag(0)->frame();
    // A 400 x 200 picture with its rim at rows 10 to 190. At 215 wide it shows 215 * 200 / 400 =
    // 107.5 tall.
    const auto taller = frame(400, 200, 10, 190, { 30, 160, 30, 255 });
    screen->refitGlasses(taller, temple());
    for (int tag : { 0, 1 }) {
        auto glass = withTag(tag);
        // The second face's eye midpoint is (550, 300), so its top-left corner was 550 - 107.5 =
        // 442.5 and 300 - 43 = 257.
        const Point top = tag == 0 ? first.origin : Point { 442.5, 257 };
        EXPECT_NEAR(glass->frame().minX(), top.x, 1e-4);
        EXPECT_NEAR(glass->frame().minY(), top.y, 1e-4);
        EXPECT_DOUBLE_EQ(glass->frame().height(), 107.5);
        EXPECT_TRUE(glass->picture()->sharesBitmapWith(taller));
        // The temples hang from the new upper corner, as tall as the new rim edge (row 10 to 190).
        auto left = withTag(tag + 1000);
        // Rows 10 to 190 of 200 at 107.5 tall: 96.75.
        EXPECT_NEAR(left->bounds().height(), 107.5 * 180 / 200, 1e-3);
        const Point corner { glass->frame().minX(), glass->frame().minY() + 107.5 * 10 / 200 };
        const Point ear = pointAt(screen->earLArr(), static_cast<std::size_t>(tag));
        EXPECT_NEAR(left->center().x, (corner.x + ear.x) / 2, 1e-3);
        EXPECT_NEAR(left->center().y, (corner.y + ear.y) / 2 + left->bounds().height() / 2, 1e-3);
        EXPECT_EQ(left->picture()->orientation(), PictureOrientation::UpMirrored);
    }
    EXPECT_EQ(screen->faceWArr(), Json::array({ 215.0, 215.0 })) << "the recorded widths stay";
}

TEST_F(RefitTest, ATallerFrameWithOneSelectedKeepsItsCentreAndLeavesTheOtherFace)
{
    auto selected = withTag(1);
    // Moves the second frame off its placed centre to show that the refit keeps the current centre
    // rather than the placed one.
    selected->setCenter({ 560, 310 }); // where a drag left it
    screen->setMoveTag(1);
    const auto otherPicture = withTag(0)->picture();
    const Rect otherFrame = withTag(0)->frame();

    screen->refitGlasses(frame(400, 200, 10, 190), temple());
    EXPECT_EQ(selected->center(), (Point { 560, 310 }));
    EXPECT_DOUBLE_EQ(selected->frame().height(), 107.5);
    EXPECT_TRUE(withTag(0)->picture()->sharesBitmapWith(*otherPicture));
    EXPECT_EQ(withTag(0)->frame(), otherFrame);
}

TEST_F(RefitTest, SelectedModeStandsATempleUprightWhenItsCornerIsWithinAPointOfTheEar)
{
    screen->setMoveTag(0);
    // Put the left ear half a point left of where the upper-left corner will be, and lower.
    const Rect glass = withTag(0)->frame();
    const Point corner { glass.minX(), glass.minY() + 86.0 * 10 / 160 };
    // Half a point left of the corner is within the one-point limit, so the temple is stood
    // upright rather than given a slope.
    screen->earLArr()[0] = FaceListEntry::pointText({ corner.x - 0.5, corner.y + 40 });
    screen->refitGlasses(frame(), temple());
    EXPECT_NEAR(angleOf(*withTag(1000)), -std::numbers::pi / 2, 1e-6);

    // With no slope at all the temple lies level instead of vanishing.
    screen->earLArr()[0] = FaceListEntry::pointText({ corner.x - 0.5, corner.y });
    screen->refitGlasses(frame(), temple());
    EXPECT_EQ(angleOf(*withTag(1000)), 0);
    EXPECT_FALSE(std::isnan(withTag(1000)->frame().origin.x));
}

TEST_F(RefitTest, WithoutAFramePictureNothingChangesAndTheOverlayGoes)
{
    const auto before = geometry();
    KQUtil::addProgressHUBInView(screen->view(), std::nullopt, {});
    // With no frame picture, refitGlasses returns with every view unchanged but still removes the
    // overlay.
    screen->refitGlasses(std::nullopt, temple());
    expectSameGeometry(geometry(), before);
    EXPECT_FALSE(overlayUp());
}

TEST_F(RefitTest, WithoutATemplePictureOnlyTheSelectedModeChangesTheFrame)
{
    const auto old = withTag(0)->picture();
    // Without a temple picture and with no face selected, not even the frame picture is replaced.
    screen->refitGlasses(frame(400, 200, 10, 190), std::nullopt);
    EXPECT_TRUE(withTag(0)->picture()->sharesBitmapWith(*old)) << "none selected: nothing changes";

    screen->setMoveTag(0);
    const Rect templeBefore = withTag(1000)->frame();
    // With tag 0 selected, the frame takes the new picture's height while its temple is left
    // untouched.
    screen->refitGlasses(frame(400, 200, 10, 190), std::nullopt);
    EXPECT_DOUBLE_EQ(withTag(0)->frame().height(), 107.5);
    EXPECT_EQ(withTag(1000)->frame(), templeBefore) << "its temples keep their geometry";
}

TEST_F(RefitTest, ASideWithoutATempleNeverGetsOne)
{
    takeAlerts();
    // Iterates over a copy, because removing views changes the photo's subview list.
    for (const auto& child : std::vector(screen->tryImgView()->subviews()))
        child->removeFromSuperview();
    // The left ear at x 260 lies inside the frame's span of 242.5 to 457.5, so only the right
    // temple is placed.
    place(reply({ { { 300, 200 }, { 400, 200 } } }), { { { 260, 170 }, { 520, 170 } } });
    ASSERT_EQ(tags(), (std::vector<int> { 10000, 0 }));
    screen->refitGlasses(frame(400, 120, 5, 110), temple());
    EXPECT_EQ(tags(), (std::vector<int> { 10000, 0 }));
}

} // namespace
