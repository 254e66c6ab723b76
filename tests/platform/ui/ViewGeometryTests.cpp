/*
 * Checks the geometry and tree rules of `View`. It covers how frame, bounds, centre and transform
 * derive from one another, and how points and rects convert between views through offsets,
 * scrolled bounds origins and transforms. It also covers autoresizing, child order and
 * reparenting, the weak superview link, the assert on adding children before shared ownership, tag
 * search, a removal that a subclass can defer, and when layout runs. Each test builds its own
 * views, so no state is shared between them.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/ui/View.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Compares all four components within 1e-9 rather than exactly, because rotated boxes come out of
// sin and cos with rounding error.
void expectRect(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

void expectPoint(Point actual, Point expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

// One parameter row: the frame is set on an untransformed view, then the transform is applied, and
// the three expectations are read back afterwards.
struct GeometryCase {
    const char* name;
    Rect frame;               // set first, untransformed
    AffineTransform transform; // then this transform
    Rect expectedFrame;
    Size expectedBoundsSize;
    Point expectedCenter;
};

class ViewGeometry : public testing::TestWithParam<GeometryCase> { };

// The frame is the axis-aligned box around the transformed bounds, taken about the centre. The
// bounds keep the untransformed size and a zero origin, and the centre never moves.
TEST_P(ViewGeometry, FrameIsTheTurnedBoundingBoxAboutTheCentre)
{
    const auto& c = GetParam();
    auto view = View::create(c.frame);
    view->setTransform(c.transform);
    expectRect(view->frame(), c.expectedFrame);
    EXPECT_NEAR(view->bounds().size.width, c.expectedBoundsSize.width, 1e-9);
    EXPECT_NEAR(view->bounds().size.height, c.expectedBoundsSize.height, 1e-9);
    expectPoint(view->bounds().origin, {0, 0});
    expectPoint(view->center(), c.expectedCenter);
}

// Half the diagonal of a 100 x 100 square, about 70.71, which is half the width of that square's
// box after an eighth turn.
const double kHalfDiagonal = 50 * std::sqrt(2.0);

// Worked numbers for frame (10, 20, 100, 50), centre (60, 45): a quarter turn swaps the box to 50
// x 100, so its origin is (60 - 25, 45 - 50) = (35, -5). A negative quarter turn gives the same
// box. Scaling by 2 gives 200 x 100 at (60 - 100, 45 - 50) = (-40, -5), and translation shifts the
// frame alone. The names label the generated tests.
INSTANTIATE_TEST_SUITE_P(Cases, ViewGeometry,
    testing::Values(
        GeometryCase{"plain", Rect::make(10, 20, 100, 50), {}, Rect::make(10, 20, 100, 50), {100, 50}, {60, 45}},
        GeometryCase{"quarterTurn", Rect::make(10, 20, 100, 50), AffineTransform::makeRotation(kPi / 2),
            Rect::make(35, -5, 50, 100), {100, 50}, {60, 45}},
        GeometryCase{"eighthTurn", Rect::make(0, 0, 100, 100), AffineTransform::makeRotation(kPi / 4),
            Rect::make(50 - kHalfDiagonal, 50 - kHalfDiagonal, 2 * kHalfDiagonal, 2 * kHalfDiagonal), {100, 100},
            {50, 50}},
        GeometryCase{"negativeTurn", Rect::make(10, 20, 100, 50), AffineTransform::makeRotation(-kPi / 2),
            Rect::make(35, -5, 50, 100), {100, 50}, {60, 45}},
        GeometryCase{"scale", Rect::make(10, 20, 100, 50), AffineTransform::makeScale(2, 2),
            Rect::make(-40, -5, 200, 100), {100, 50}, {60, 45}},
        GeometryCase{"translation", Rect::make(10, 20, 100, 50), AffineTransform::makeTranslation(5, 7),
            Rect::make(15, 27, 100, 50), {100, 50}, {60, 45}},
        GeometryCase{"empty", Rect::make(0, 0, 0, 0), {}, Rect::make(0, 0, 0, 0), {0, 0}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The frame sets the centre and size while the bounds origin (30, 40) stays. Centre = (100 + 60/2,
// 200 + 80/2) = (130, 240).
TEST(ViewGeometryTest, SettingFrameOnAnUntransformedViewSetsCentreAndSizeKeepingTheBoundsOrigin)
{
    auto view = View::create();
    view->setBounds(Rect::make(30, 40, 10, 10));
    view->setFrame(Rect::make(100, 200, 60, 80));
    expectPoint(view->center(), {130, 240});
    expectRect(view->bounds(), Rect::make(30, 40, 60, 80));
    expectRect(view->frame(), Rect::make(100, 200, 60, 80));
}

// On a view turned a quarter, a 60 x 120 frame needs 120 x 60 bounds, because the turn swaps width
// and height. The centre is the frame's middle, (30, 60), and reading the frame back gives the
// same box.
TEST(ViewGeometryTest, SettingFrameOnATurnedViewKeepsTheBoxConsistent)
{
    auto view = View::create(Rect::make(10, 20, 100, 50));
    view->setTransform(AffineTransform::makeRotation(kPi / 2));
    view->setFrame(Rect::make(0, 0, 60, 120));
    expectPoint(view->center(), {30, 60});
    EXPECT_NEAR(view->bounds().size.width, 120, 1e-9);
    EXPECT_NEAR(view->bounds().size.height, 60, 1e-9);
    expectRect(view->frame(), Rect::make(0, 0, 60, 120));
}

TEST(ViewGeometryTest, ResettingTheTransformGivesBackTheUntransformedFrame)
{
    // The temple views of a dragged frame are reset, resized and turned again at every move.
    auto view = View::create(Rect::make(10, 20, 100, 50));
    view->setTransform(AffineTransform::makeRotation(0.3));
    // Going back to identity must restore the exact untransformed frame, so the earlier 0.3
    // rotation must leave no drift in the centre or bounds.
    view->setTransform(AffineTransform::identity());
    expectRect(view->frame(), Rect::make(10, 20, 100, 50));
}

TEST(ViewGeometryTest, PositiveRotationTurnsClockwiseOnScreen)
{
    auto parent = View::create(Rect::make(0, 0, 200, 200));
    auto bar = View::create(Rect::make(0, 0, 100, 10)); // centre (50, 5)
    parent->addSubview(bar);
    // The turn is about the bar's centre (50, 5). The point (100, 5) lies 50 to the right of it,
    // and with y pointing down a positive quarter turn maps (50, 0) to (0, 50), giving (50, 55).
    bar->setTransform(AffineTransform::makeRotation(kPi / 2));
    // The bar's right end swings down, not up.
    expectPoint(bar->convertPointToView({100, 5}, parent.get()), {50, 55});
    // Converting back from the parent has to invert the same transform exactly.
    expectPoint(bar->convertPointFromView({50, 55}, parent.get()), {100, 5});
}

TEST(ViewGeometryTest, PointsConvertThroughOffsetsBoundsOriginsAndTransforms)
{
    auto root = View::create(Rect::make(0, 0, 768, 1024));
    auto scroller = View::create(Rect::make(0, 100, 300, 300));
    // A bounds origin of (0, 50) makes child content at y = 50 appear at the scroller's top, so
    // every child is drawn 50 points higher.
    scroller->setBounds(Rect::make(0, 50, 300, 300)); // scrolled down by 50
    auto item = View::create(Rect::make(20, 60, 40, 40));
    auto sibling = View::create(Rect::make(400, 400, 100, 100));
    sibling->setTransform(AffineTransform::makeScale(2, 2));
    root->addSubview(scroller);
    scroller->addSubview(item);
    root->addSubview(sibling);

    // Item (0, 0) is at (20, 60) in the scroller's bounds. Adding the scroller's frame origin (0,
    // 100) and subtracting its bounds origin (0, 50) gives (20, 110).
    expectPoint(item->convertPointToView({0, 0}, root.get()), {20, 110});
    // A null destination converts to the topmost coordinates. The root sits at (0, 0) with no
    // superview, so the result matches the conversion to root.
    expectPoint(item->convertPointToView({0, 0}, nullptr), {20, 110});
    expectPoint(root->convertPointToView({20, 110}, item.get()), {0, 0});
    // Sibling: centre (450, 450), scaled twice about it, so its (0, 0) is at (350, 350).
    expectPoint(sibling->convertPointToView({0, 0}, root.get()), {350, 350});
    // Into the sibling, the point's offset from (350, 350) is halved to undo the 2x scale: (-330 /
    // 2, -240 / 2) = (-165, -120).
    expectPoint(item->convertPointToView({0, 0}, sibling.get()), {(20 - 350) / 2.0, (110 - 350) / 2.0});
    expectRect(item->convertRectToView(item->bounds(), root.get()), Rect::make(20, 110, 40, 40));
    // A 20 x 20 root rect at the sibling's origin shrinks to 10 x 10 inside the 2x-scaled sibling.
    expectRect(root->convertRectToView(Rect::make(350, 350, 20, 20), sibling.get()), Rect::make(0, 0, 10, 10));
}

TEST(ViewGeometryTest, FlexibleWidthChildrenGrowWithTheirSuperview)
{
    auto parent = View::create(Rect::make(0, 0, 300, 30));
    auto flexible = View::create(Rect::make(10, 0, 100, 30));
    flexible->setAutoresizingMask(Autoresizing::FlexibleWidth);
    auto fixed = View::create(Rect::make(200, 0, 30, 30));
    parent->addSubview(flexible);
    parent->addSubview(fixed);

    // The parent grows by 768 - 300 = 468. Only the flexible-width child takes that growth (100 +
    // 468 = 568), and the child without a mask keeps its frame.
    parent->setFrame(Rect::make(0, 0, 768, 30));
    expectRect(flexible->frame(), Rect::make(10, 0, 568, 30));
    expectRect(fixed->frame(), Rect::make(200, 0, 30, 30));
}

TEST(ViewTreeTest, ChildrenKeepTheirOrderAndMoveBetweenParents)
{
    auto a = View::create();
    auto b = View::create();
    auto x = View::create();
    auto y = View::create();
    auto z = View::create();
    a->addSubview(x);
    a->addSubview(y);
    // Index 0 puts z behind the existing children. The calls after it move a child that is already
    // present rather than adding it twice.
    a->insertSubview(z, 0);
    EXPECT_EQ(a->subviews(), (std::vector<std::shared_ptr<View>>{z, x, y}));
    a->insertSubviewAbove(z, y);
    EXPECT_EQ(a->subviews(), (std::vector<std::shared_ptr<View>>{x, y, z}));
    a->insertSubviewBelow(z, x);
    EXPECT_EQ(a->subviews(), (std::vector<std::shared_ptr<View>>{z, x, y}));
    a->bringSubviewToFront(z);
    EXPECT_EQ(a->subviews(), (std::vector<std::shared_ptr<View>>{x, y, z}));
    a->sendSubviewToBack(y);
    EXPECT_EQ(a->subviews(), (std::vector<std::shared_ptr<View>>{y, x, z}));

    // Adding x to b takes it out of a's list, so a view has at most one parent.
    b->addSubview(x);
    EXPECT_EQ(x->superview(), b);
    EXPECT_EQ(a->subviews(), (std::vector<std::shared_ptr<View>>{y, z}));
    z->removeFromSuperview();
    EXPECT_EQ(z->superview(), nullptr);
    EXPECT_EQ(a->subviews(), (std::vector<std::shared_ptr<View>>{y}));

    // No cycles.
    x->addSubview(b);
    // b is an ancestor of x, so adding b under x is refused and b stays without a superview.
    EXPECT_EQ(b->superview(), nullptr);
}

TEST(ViewTreeTest, SuperviewLinkIsWeak)
{
    auto child = View::create();
    {
        auto parent = View::create();
        parent->addSubview(child);
    }
    // Once the parent's last owner goes at the end of the scope, the child reads a null superview,
    // so the child never kept its parent alive.
    EXPECT_EQ(child->superview(), nullptr);
}

// Adds a child while being constructed, before any shared_ptr owns it.
class AddsInItsConstructor : public View {
public:
    AddsInItsConstructor() { addSubview(View::create()); }
};

TEST(ViewTreeDeathTest, AddingASubviewInAConstructorAsserts)
{
#ifdef NDEBUG
    GTEST_SKIP() << "asserts are compiled out";
#else
    // The threadsafe style re-runs the test binary for the death check, which avoids forking while
    // other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Inside the constructor no shared_ptr owns the view yet, so addSubview cannot hand the child
    // a superview link and asserts with that message.
    EXPECT_DEATH(std::make_shared<AddsInItsConstructor>(), "no shared_ptr owns");
    // An owned view adds fine, and an owned child can be filled before it joins.
    auto parent = View::create();
    auto child = View::create();
    child->addSubview(View::create());
    // A child that already has its own children can join a parent, and the links on both levels
    // stay correct.
    parent->insertSubview(child, 0);
    EXPECT_EQ(child->superview(), parent);
    EXPECT_EQ(child->subviews().front()->superview(), child);
#endif
}

TEST(ViewTreeTest, ViewWithTagSearchesDepthFirstSelfFirst)
{
    auto root = View::create();
    root->setTag(7);
    auto first = View::create();
    auto deep = View::create();
    deep->setTag(3);
    auto second = View::create();
    second->setTag(3);
    root->addSubview(first);
    first->addSubview(deep);
    root->addSubview(second);
    EXPECT_EQ(root->viewWithTag(7), root);
    // The search is pre-order: root itself first, then first and its subtree, so deep wins over
    // second although both have tag 3. A missing tag gives null.
    EXPECT_EQ(root->viewWithTag(3), deep);
    EXPECT_EQ(root->viewWithTag(99), nullptr);
}

// A view that leaves its parent only after a delay, the way a banner slides out first.
class DeferredLeaver : public View {
public:
    using View::View;
    std::vector<std::string> log;
    bool leaveNow = false;

    // It logs the request but stays attached until leaveNow is set, and only
    // removeFromSuperviewNow does the actual detach.
    void removeFromSuperview() override
    {
        log.push_back("remove requested");
        if (leaveNow)
            removeFromSuperviewNow();
    }

protected:
    void willMoveToSuperview(const std::shared_ptr<View>& newSuperview) override
    {
        // willMoveToSuperview receives the new parent, which is null when leaving, so it must
        // check the argument rather than superview().
        log.push_back(newSuperview ? "will move in" : "will move out");
    }
    // didMoveToSuperview runs after the link has changed, so superview() already reflects the
    // move.
    void didMoveToSuperview() override { log.push_back(superview() ? "moved in" : "moved out"); }
};

TEST(ViewTreeTest, RemovalGoesThroughTheVirtualSoASubclassCanDeferIt)
{
    auto parent = View::create();
    // Made with make_shared, which still gives shared ownership as addSubview needs.
    auto view = std::make_shared<DeferredLeaver>(Rect::make(0, 0, 10, 10));
    parent->addSubview(view);
    view->removeFromSuperview();
    EXPECT_EQ(view->superview(), parent);
    view->leaveNow = true;
    view->removeFromSuperview();
    EXPECT_EQ(view->superview(), nullptr);
    // The first request leaves no move callbacks. Only the second request, with leaveNow set,
    // produces the will/did-move pair for leaving.
    EXPECT_EQ(view->log, (std::vector<std::string>{"will move in", "moved in", "remove requested",
                             "remove requested", "will move out", "moved out"}));
}

class CountingLayout : public View {
public:
    using View::View;
    int layouts = 0;
    void layoutSubviews() override { ++layouts; }
};

TEST(ViewLayoutTest, LaysOutOnceWhenMarkedAndAfterSizeChanges)
{
    auto parent = View::create(Rect::make(0, 0, 100, 100));
    auto view = std::make_shared<CountingLayout>(Rect::make(0, 0, 50, 50));
    parent->addSubview(view);
    // A newly added view is laid out on the first pass. The second pass finds nothing marked and
    // does nothing.
    parent->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 1);
    parent->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 1);
    // Two marks before a pass collapse into a single layout.
    view->setNeedsLayout();
    view->setNeedsLayout();
    parent->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 2);
    view->setCenter({10, 10}); // moving is no reason to lay out
    parent->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 2);
    // A width change from 50 to 60 is a size change, so it marks the view for layout on its own.
    view->setFrame(Rect::make(0, 0, 60, 50));
    parent->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 3);
}

} // namespace
