/*
 * Checks that the window's damage-tracked redraw stays pixel-identical to a full render. A Scene
 * builds one fixed view tree, and each test changes it through a list of Steps or an animation,
 * calls Window::renderFrame, and then compares the window's kept picture with
 * Renderer::renderWindow. firstDifference reports the first differing pixel as text, so a failure
 * names where it went wrong, and pixelArea sums the rectangles renderFrame returns to check that a
 * change redrew less than the whole window. Another test compares Renderer::renderArea with crops
 * of one full render, and the last checks the exact damage of a move and of a change of scale.
 */
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "UiTestClock.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

// The window keeps its picture between frames and redraws only where views changed. Whatever
// changed, the kept picture must equal a full redraw pixel for pixel; so must a picture of only a
// part of the window equal that part cut out of a full picture.
namespace {

// The red channel ramps across the width and the green channel switches level every 4 rows, so any
// misplaced or rescaled copy changes pixels. For width 90, x = 45 gives red 45 * 255 / 90 = 127
// after integer division.
Picture stripes(int width, int height)
{
    PixelBuffer pixels(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.set(x, y, Rgba8{std::uint8_t(x * 255 / width), std::uint8_t((y / 4) % 2 ? 200 : 40), 90, 255});
    return Picture::fromPixels(pixels, 1);
}

// Shorthand for a plain view with a frame and a background colour, used for the solid views of
// Scene.
std::shared_ptr<View> coloured(Rect frame, Color colour)
{
    auto view = View::create(frame);
    view->setBackgroundColor(colour);
    return view;
}

// A small window with what partial redraws can get wrong: overlapping views, a turned view with a
// child reaching out of it, a rounded clipping view, a picture reaching past its unclipped view,
// text taller than its label, a scrolled view and borders.
struct Scene {
    // 240 x 320 points, which at scale 2 is the 480 x 640 pixels that WindowFrameTest expects as
    // the first frame's damage.
    std::shared_ptr<Window> window = Window::create(Rect::make(0, 0, 240, 320));
    std::shared_ptr<View> root = coloured(Rect::make(0, 0, 240, 320), Color::whiteColor());
    std::shared_ptr<View> box = coloured(Rect::make(20, 30, 50, 40), Color::rgb(0.9, 0.1, 0.1));
    std::shared_ptr<View> turned = coloured(Rect::make(100, 40, 80, 30), Color::rgb(0.1, 0.2, 0.8, 0.7));
    // A y of -10 puts the sticker partly above its parent, so it reaches out of the turned view.
    std::shared_ptr<View> sticker = coloured(Rect::make(60, -10, 40, 12), Color::rgb(0.2, 0.7, 0.2));
    std::shared_ptr<View> rounded = coloured(Rect::make(30, 110, 90, 70), Color::rgb(0.95, 0.85, 0.3));
    std::shared_ptr<ImageView> picture = ImageView::create(Rect::make(140, 120, 60, 40));
    // The frame is only 10 points high while the font set below is 16, so the text is taller than
    // the label.
    std::shared_ptr<Label> label = Label::create(Rect::make(20, 200, 120, 10), "汀溪 TX-2013");
    // Its content is 400 high in a 100-high view. Row i sits at y = 5 + 50i, so the last row (i =
    // 7) spans 355 to 395.
    std::shared_ptr<ScrollView> scroll = ScrollView::create(Rect::make(150, 200, 80, 100));
    std::vector<std::shared_ptr<View>> rows;

    Scene()
    {
        window->addSubview(root);
        box->setBorderWidth(3);
        box->setBorderColor(Color::rgb(0, 0, 0));
        root->addSubview(box);
        turned->setTransform(AffineTransform::makeRotation(0.3));
        turned->addSubview(sticker);
        root->addSubview(turned);
        rounded->setCornerRadius(14);
        rounded->setClipsToBounds(true);
        // The child spans x -10 to 50 and y 40 to 100, so it passes the left and bottom edges of
        // its 90 x 70 parent, and the rounded clip cuts it.
        rounded->addSubview(coloured(Rect::make(-10, 40, 60, 60), Color::rgb(0.5, 0, 0.5)));
        root->addSubview(rounded);
        picture->setPicture(stripes(90, 30));
        // Aspect fill scales the 90 x 30 stripes by max(60/90, 40/30) = 4/3 to 120 x 40, so 30
        // points spill out past each side of the 60-wide view.
        picture->setContentMode(ContentMode::ScaleAspectFill);
        root->addSubview(picture);
        label->setFont(Font::systemFont(16));
        root->addSubview(label);
        scroll->setBackgroundColor(Color::white(0.9));
        scroll->setContentSize({80, 400});
        for (int i = 0; i < 8; ++i) {
            auto row = coloured(Rect::make(5, 5 + i * 50, 70, 40), Color::rgb(i / 8.0, 0.4, 1 - i / 8.0));
            rows.push_back(row);
            scroll->addSubview(row);
        }
        root->addSubview(scroll);
    }
};

// The name is printed on failure and also exempts the "background" step from the area check.
struct Step {
    std::string name;
    std::function<void(Scene&)> change;
};

// The first pixel where two pictures differ, or "".
std::string firstDifference(const PixelBuffer& drawn, const PixelBuffer& expected)
{
    if (drawn.width != expected.width || drawn.height != expected.height)
        return "sizes differ";
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x)
            if (drawn.at(x, y) != expected.at(x, y))
                return "at " + std::to_string(x) + ", " + std::to_string(y);
    return "";
}

// The first pixel where the kept picture and a full redraw differ, or "".
std::string firstDifference(Window& window, double scale)
{
    // The frame context's picture is the one kept and patched between frames; renderWindow draws
    // the whole window afresh.
    return firstDifference(window.frameContext()->picture().pixels(), Renderer::renderWindow(window, scale).pixels());
}

// Overlaps are counted twice, so the sum can only overstate the area redrawn, which makes the
// upper-bound checks below stricter.
double pixelArea(const std::vector<Rect>& rects)
{
    double area = 0;
    for (const Rect& r : rects)
        area += r.width() * r.height();
    return area;
}

// The parameter is the render scale.
class DamageRedrawTest : public ManualClockTest, public testing::WithParamInterface<double> { };

TEST_P(DamageRedrawTest, EveryPartialFrameEqualsAFullRedraw)
{
    const double scale = GetParam();
    Scene scene;
    const std::vector<Step> steps = {
        {"move", [](Scene& s) { s.box->setCenter({60, 80}); }},
        {"move under a neighbour", [](Scene& s) { s.box->setFrame(Rect::make(90, 35, 50, 40)); }},
        {"alpha", [](Scene& s) { s.turned->setAlpha(0.35); }},
        {"turn", [](Scene& s) { s.turned->setTransform(AffineTransform::makeRotation(-0.7).scaled(1.2, 0.8)); }},
        {"child moved out of its turned parent", [](Scene& s) { s.sticker->setCenter({-20, 50}); }},
        {"hide", [](Scene& s) { s.box->setHidden(true); }},
        {"show", [](Scene& s) { s.box->setHidden(false); }},
        {"reorder", [](Scene& s) { s.root->sendSubviewToBack(s.turned); }},
        {"bring to front", [](Scene& s) { s.root->bringSubviewToFront(s.box); }},
        {"scroll", [](Scene& s) { s.scroll->setContentOffset({0, 130}); }},
        {"row removed", [](Scene& s) { s.rows[3]->removeFromSuperview(); }},
        {"clipped child moved", [](Scene& s) { s.rounded->subviews().front()->setCenter({70, 20}); }},
        {"stop clipping", [](Scene& s) { s.rounded->setClipsToBounds(false); }},
        {"picture mode", [](Scene& s) { s.picture->setContentMode(ContentMode::Center); }},
        {"picture gone", [](Scene& s) { s.picture->setPicture(std::nullopt); }},
        {"text", [](Scene& s) { s.label->setText("价格含镜片"); }},
        {"font", [](Scene& s) { s.label->setFont(Font::boldSystemFont(22)); }},
        {"label resized", [](Scene& s) { s.label->setFrame(Rect::make(10, 230, 60, 40)); }},
        {"two lines", [](Scene& s) { s.label->setNumberOfLines(2); }},
        {"background", [](Scene& s) { s.root->setBackgroundColor(Color::rgb(0.8, 0.9, 1)); }},
        {"view removed", [](Scene& s) { s.turned->removeFromSuperview(); }},
        {"view added back", [](Scene& s) { s.rounded->addSubview(s.turned); }},
        {"subtree moved", [](Scene& s) { s.rounded->setCenter({170, 90}); }},
    };
    // The first frame draws everything, so each frame after it is a partial redraw.
    scene.window->renderFrame(scale);
    // Steps run in order on one scene, and each builds on the last. For example, "show" undoes
    // "hide", and "view added back" puts turned inside rounded rather than root.
    for (const Step& step : steps) {
        step.change(scene);
        const auto redrawn = scene.window->renderFrame(scale);
        // Recolouring the root changes every pixel, so only that step may redraw the whole window.
        // The bound is 240 * 320 * 4 = 307200 pixels at scale 2.
        if (step.name != "background") {
            EXPECT_LT(pixelArea(redrawn), 240 * 320 * scale * scale) << step.name << ": redrew everything";
        }
        EXPECT_EQ(firstDifference(*scene.window, scale), "") << "after " << step.name;
    }
}

TEST_P(DamageRedrawTest, AnimationFramesEqualAFullRedraw)
{
    const double scale = GetParam();
    Scene scene;
    scene.window->renderFrame(scale);
    // The animation lasts one second with a linear curve. Five 0.3 s advances land at 0.3, 0.6,
    // 0.9, 1.2 and 1.5 s, so the frames cover the middle of the animation and the state after it
    // ends.
    View::animate(1.0, 0, AnimationCurve::Linear, [&] {
        scene.box->setCenter({180, 260});
        scene.turned->setAlpha(0.2);
        scene.rounded->setTransform(AffineTransform::makeRotation(std::numbers::pi / 5));
    });
    for (int frame = 0; frame < 5; ++frame) {
        advance(0.3);
        scene.window->renderFrame(scale);
        EXPECT_EQ(firstDifference(*scene.window, scale), "") << "frame " << frame;
    }
    // Stopped half-way: it jumps to where it ends.
    scene.scroll->setContentOffset({0, 200}, true);
    advance(0.1);
    // This frame is drawn while the scroll is mid-way, so the frame after removal must redraw from
    // that partial state to the end state.
    scene.window->renderFrame(scale);
    scene.scroll->removeAllAnimations();
    scene.window->renderFrame(scale);
    EXPECT_EQ(firstDifference(*scene.window, scale), "");
}

// The scales 1.0 and 2.0 become the suffixes scale1 and scale2.
INSTANTIATE_TEST_SUITE_P(Scales, DamageRedrawTest, testing::Values(1.0, 2.0),
    [](const testing::TestParamInfo<double>& info) { return "scale" + std::to_string(static_cast<int>(info.param)); });

TEST_P(DamageRedrawTest, AnAreaDrawnAloneEqualsItsCutOfTheWholePicture)
{
    const double scale = GetParam();
    Scene scene;
    // Half-transparent, turned, clipped and scrolled views, each cut through by some rectangle.
    scene.turned->setAlpha(0.6);
    scene.rounded->setTransform(AffineTransform::makeRotation(0.2));
    scene.scroll->setContentOffset({0, 70});
    const Picture full = Renderer::renderWindow(*scene.window, scale);
    // Rectangles in points, chosen to cut through the views. For example, (110, 50, 40, 15)
    // crosses the turned view, (0, 205, 160, 5) is a thin strip through the label, and the last is
    // the single bottom-right point.
    const std::vector<Rect> points = {
        Rect::make(0, 0, 240, 320),
        Rect::make(0, 32, 240, 168),
        Rect::make(110, 50, 40, 15),
        Rect::make(35, 130, 100, 30),
        Rect::make(145, 125, 70, 100),
        Rect::make(0, 205, 160, 5),
        Rect::make(151, 220, 79, 63),
        Rect::make(239, 319, 1, 1),
    };
    for (const Rect& r : points) {
        // renderArea takes pixels. At scale 2, (110, 50, 40, 15) becomes (220, 100, 80, 30).
        const Rect pixels = Rect::make(r.minX() * scale, r.minY() * scale, r.width() * scale, r.height() * scale);
        const auto area = Renderer::renderArea(*scene.window, scale, pixels);
        ASSERT_TRUE(area);
        EXPECT_EQ(area->scale(), scale);
        EXPECT_EQ(firstDifference(area->pixels(), full.cropped(pixels)->pixels()), "") << "in " << r.minX() << ", " << r.minY() << ", "
                                                            << r.width() << " x " << r.height();
    }
    // The bottom edge lands at 321 * scale, one point below the window's 320, so the area is
    // refused.
    EXPECT_FALSE(Renderer::renderArea(*scene.window, scale, Rect::make(0, 300 * scale, 10, 21 * scale)))
        << "reaches out of the window";
    EXPECT_FALSE(Renderer::renderArea(*scene.window, scale, Rect {}));
}

TEST(WindowFrameTest, AMoveRedrawsOnlyWhereTheViewWasAndIs)
{
    Scene scene;
    // At scale 2, the first frame damages the whole window, in pixels.
    const auto first = scene.window->renderFrame(2);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first.front(), Rect::make(0, 0, 480, 640));
    // A frame with no change since the last one reports no damage.
    EXPECT_TRUE(scene.window->renderFrame(2).empty()) << "nothing changed";

    scene.box->setCenter({scene.box->center().x + 10, scene.box->center().y});
    const auto moved = scene.window->renderFrame(2);
    // Old and new place of a 50 x 40 point box (its border inside), a pixel of margin each side.
    EXPECT_LE(pixelArea(moved), 2 * (100 + 2) * (80 + 2));
    for (const Rect& r : moved)
        EXPECT_TRUE(r.intersects(Rect::make(40, 60, 120, 80))) << "far from the box";
    // A change of scale draws everything again.
    EXPECT_EQ(scene.window->renderFrame(1).front(), Rect::make(0, 0, 240, 320));
}

}
