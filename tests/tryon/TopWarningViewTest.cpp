/*
 * Tests TopWarningView on its own under a manual clock, so animations advance only when the test
 * calls advance. The fixture puts a full-window view into a window. The tests check the layout of
 * the label, the price button and the close button, and the banner's look and drawing. They also
 * check the slide-in when it is added, the slide-out when it is closed or removed, and what
 * happens when it is added again while still leaving.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTestClock.h"
#include "tryon/TopWarningView.h"

namespace {

// The banner as the try-on screen shows it: across the photo area, 30 points high.
class TopWarningViewTest : public ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = Window::create();
        screen = View::create(window->bounds());
        window->addSubview(screen);
    }

    // The label's expected size: the text in the 15-point system font, fitted to 90% of the
    // banner's width and 20 points of height, cut at the tail.
    static Size measured(const std::string& text, double width)
    {
        return TextLayout::measure(text, Font::systemFont(15), {0.9 * width, 20}, LineBreakMode::TruncateTail);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<View> screen;
};

TEST_F(TopWarningViewTest, LaysOutTheMessageThePriceButtonAndTheCloseButton)
{
    struct Case {
        const char* name;
        double width;
        std::string text;
    };
    const std::string longText(300, 'W');
    // Covers no text, ordinary text, text too long for 90% of the width, and banners narrower and
    // wider than 768.
    const Case cases[] {
        {"no message", 768, ""},
        {"a model number", 768, "编号：A1   含镜片     "},
        {"a message wider than the banner allows", 768, longText},
        {"a narrow banner", 400, "编号：TX-QK-001   含镜片     "},
        {"a wide banner", 1000, "编号：B   含镜片     "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto banner = TopWarningView::create(Rect::make(0, 706, c.width, 30));
        if (!c.text.empty())
            banner->setWarningText(c.text);
        banner->layoutIfNeeded();
        // Empty text expects a zero-size label, so the price button starts at 25 + 0 + 10 = 35.
        const Size size = c.text.empty() ? Size {} : measured(c.text, c.width);
        // The label sits 25 points in and is centred in the 30-point height: an 18-point-high
        // label gets y 6.
        EXPECT_EQ(banner->label()->frame(), Rect::make(25, (30 - size.height) / 2, size.width, size.height));
        EXPECT_LE(size.width, 0.9 * c.width);
        EXPECT_LE(size.height, 20);
        EXPECT_EQ(banner->label()->text(), c.text);
        // The price button is 10 points right of the label, 2.5 down and 120 x 25, which centres
        // it in the 30-point height.
        EXPECT_EQ(banner->iconIgv()->frame(), Rect::make(25 + size.width + 10, 2.5, 120, 25));
        // Placed by the screen's width, not the banner's.
        EXPECT_EQ(banner->delet()->frame(), Rect::make(718, 0, 30, 30));
    }

    // A long message is cut with an ellipsis on one line.
    EXPECT_EQ(TextLayout::lines(longText, Font::systemFont(15), {0.9 * 768, 20}, LineBreakMode::TruncateTail, 0).size(),
        1U);

    // A new message re-lays the banner: the price button follows the label.
    auto banner = TopWarningView::create(Rect::make(0, 706, 768, 30));
    banner->setWarningText("编号：A1   含镜片     ");
    banner->layoutIfNeeded();
    const double before = banner->iconIgv()->frame().minX();
    banner->setWarningText("编号：A1-LONGER-MODEL-NUMBER   含镜片     ");
    // setWarningText only marks the banner as needing layout; the button moves when layoutIfNeeded
    // runs.
    EXPECT_TRUE(banner->needsLayout());
    banner->layoutIfNeeded();
    EXPECT_GT(banner->iconIgv()->frame().minX(), before);
    EXPECT_EQ(banner->warningText(), "编号：A1-LONGER-MODEL-NUMBER   含镜片     ");
}

TEST_F(TopWarningViewTest, LooksAsItIsDrawn)
{
    auto banner = TopWarningView::create(Rect::make(0, 706, 768, 30));
    // White at 0.8 opacity; FlexibleWidth lets the banner follow its parent's width.
    EXPECT_EQ(banner->backgroundColor(), Color::white(1.0, 0.8));
    EXPECT_EQ(banner->autoresizingMask(), Autoresizing::FlexibleWidth);
    ASSERT_EQ(banner->subviews().size(), 3U);
    EXPECT_EQ(banner->subviews()[0], banner->label());
    EXPECT_EQ(banner->subviews()[1], banner->iconIgv());
    EXPECT_EQ(banner->subviews()[2], banner->delet());
    EXPECT_EQ(banner->label()->font(), Font::systemFont(15));
    EXPECT_EQ(banner->label()->numberOfLines(), 1);
    EXPECT_EQ(banner->label()->lineBreakMode(), LineBreakMode::TruncateTail);
    EXPECT_EQ(banner->iconIgv()->titleLabel()->font(), Font::systemFont(23));
    EXPECT_EQ(banner->iconIgv()->titleColor(ControlState::Normal), Color::whiteColor());
    EXPECT_DOUBLE_EQ(banner->iconIgv()->cornerRadius(), 3);
    std::shared_ptr<ImageView> mark;
    // The close button has its own imageView; the mark is the other image view among its subviews.
    for (const auto& child : banner->delet()->subviews())
        if (auto view = std::dynamic_pointer_cast<ImageView>(child); view && view != banner->delet()->imageView())
            mark = view;
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->frame(), Rect::make(7, 7, 16, 16));
    ASSERT_TRUE(mark->picture());
    EXPECT_EQ(mark->picture()->size(), (Size {16, 16}));

    // Drawn on a black ground: the price button's blue, the banner's translucent white.
    banner->iconIgv()->setTitle("￥198", ControlState::Normal);
    banner->setWarningText("编号：A1   含镜片     ");
    auto holder = View::create(Rect::make(0, 0, 768, 30));
    holder->setBackgroundColor(Color::black());
    banner->setFrame(Rect::make(0, 0, 768, 30));
    holder->addSubview(banner);
    advance(1);
    const auto pixels = Renderer::render(*holder, 1).pixels();
    const Rect price = banner->iconIgv()->frame();
    // Sampled 3 points in from the button's corner, clear of the 3-point corner radius.
    const Rgba8 blue = pixels.at(static_cast<int>(price.minX()) + 3, static_cast<int>(price.minY()) + 3);
    EXPECT_NEAR(blue.r, 147, 2);
    EXPECT_NEAR(blue.g, 193, 2);
    EXPECT_NEAR(blue.b, 254, 2);
    // White at 0.8 over black gives about 0.8 × 255 = 204 per channel.
    const Rgba8 ground = pixels.at(700, 15);
    EXPECT_NEAR(ground.r, 204, 2);
    EXPECT_NEAR(ground.b, 204, 2);
}

TEST_F(TopWarningViewTest, SlidesInFromItsWidthToTheLeftAndComesToRestAtZero)
{
    // Adding it to a superview sets the model x to 0 and alpha to 1 at once; only the presentation
    // layer animates, starting a width to the left of the old x.
    auto banner = TopWarningView::create(Rect::make(50, 706, 768, 30));
    banner->setAlpha(0.3);
    screen->addSubview(banner);
    EXPECT_EQ(banner->frame(), Rect::make(0, 706, 768, 30));
    EXPECT_DOUBLE_EQ(banner->alpha(), 1.0);
    // On screen it starts at 50 - 768 and moves right.
    EXPECT_DOUBLE_EQ(banner->presentationCenter().x, 50 - 768 + 384);
    // Partway after 0.125 s. By 0.255 s in total it rests with its centre at 384, 721 (706 + 15),
    // and no animation remains.
    advance(0.125);
    const double halfway = banner->presentationCenter().x;
    EXPECT_GT(halfway, 50 - 768 + 384);
    EXPECT_LT(halfway, 384);
    advance(0.13);
    EXPECT_DOUBLE_EQ(banner->presentationCenter().x, 384);
    EXPECT_DOUBLE_EQ(banner->presentationCenter().y, 721);
    EXPECT_FALSE(banner->isAnimating());
}

TEST_F(TopWarningViewTest, SlidesOutFadingThenLeavesAndComesBackAtFullOpacity)
{
    auto banner = TopWarningView::create(Rect::make(0, 706, 768, 30));
    screen->addSubview(banner);
    advance(0.3);

    // The close button takes it away with the slide-out.
    banner->layoutIfNeeded();
    // Taps the close button's centre, converted to window coordinates.
    window->tap(banner->delet()->convertPointToView({15, 15}, nullptr));
    EXPECT_EQ(banner->superview(), screen);
    // The model frame jumps to x −768 and alpha to 0.3 at once, while the banner stays in its
    // superview until the slide-out ends.
    EXPECT_EQ(banner->frame(), Rect::make(-768, 706, 768, 30));
    EXPECT_DOUBLE_EQ(banner->alpha(), 0.3);
    // Still present after 0.2 s and gone by 0.26 s.
    advance(0.2);
    EXPECT_EQ(banner->superview(), screen);
    EXPECT_LT(banner->presentationAlpha(), 1.0);
    EXPECT_GT(banner->presentationAlpha(), 0.3);
    EXPECT_LT(banner->presentationCenter().x, 384);
    advance(0.06);
    EXPECT_EQ(banner->superview(), nullptr);

    // Shown again: back at full opacity, sliding in from the left once more.
    screen->addSubview(banner);
    EXPECT_DOUBLE_EQ(banner->alpha(), 1.0);
    // The slide-in starts a width left of the frame's x, which was still −768, giving a centre of
    // −768 − 768 + 384.
    EXPECT_DOUBLE_EQ(banner->presentationCenter().x, -768 - 768 + 384);
    advance(0.3);
    EXPECT_EQ(banner->frame(), Rect::make(0, 706, 768, 30));
    EXPECT_EQ(banner->superview(), screen);
}

TEST_F(TopWarningViewTest, ShownAgainWhileSlidingOutItStays)
{
    auto banner = TopWarningView::create(Rect::make(0, 706, 768, 30));
    screen->addSubview(banner);
    advance(0.3);
    // Removing it starts the slide-out instead of taking it away at once.
    banner->removeFromSuperview();
    advance(0.1);
    auto other = View::create(window->bounds());
    window->addSubview(other);
    other->addSubview(banner);
    // Half a second covers both the earlier slide-out and a fresh slide-in; the banner stays in
    // its new parent at x 0 and full opacity instead of being removed when the slide-out ends.
    advance(0.5);
    EXPECT_EQ(banner->superview(), other);
    EXPECT_EQ(banner->frame().origin.x, 0);
    EXPECT_DOUBLE_EQ(banner->presentationAlpha(), 1.0);
}

} // namespace
