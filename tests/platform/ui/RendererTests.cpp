/*
 * Tests that Renderer turns view trees into pixel buffers, checking single pixels against expected
 * colours. Each test builds a small tree of views with solid backgrounds, renders it at a given
 * scale, and reads pixels in device coordinates, which are points multiplied by the scale. The
 * trees cover a scale of two, a rotation transform, borders with rounded corners, clipping,
 * hiding, alpha, a shifted bounds origin, custom content drawing and drawing into a supplied
 * canvas. The last tests cover a frame caught halfway through an animation and a window with a
 * presented form sheet.
 */
#include <numbers>

#include "UiTestClock.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

const Rgba8 kRed{255, 0, 0, 255};
const Rgba8 kBlue{0, 0, 255, 255};
const Rgba8 kWhite{255, 255, 255, 255};
const Rgba8 kClear{0, 0, 0, 0};

// Each channel may differ by up to `tolerance` (8 by default), so antialiased edges and rounding
// in alpha blending do not fail a check that means a solid colour.
bool near(Rgba8 actual, Rgba8 expected, int tolerance = 8)
{
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance
        && std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance;
}

std::string describe(Rgba8 p)
{
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", "
        + std::to_string(p.a) + ")";
}

// Prints the coordinates and the actual pixel on failure; `pixels`, `x` and `y` are evaluated more
// than once, so pass plain values without side effects.
#define EXPECT_PIXEL(pixels, x, y, colour) \
    EXPECT_TRUE(near((pixels).at(x, y), colour)) << "at " << (x) << ", " << (y) << ": " << describe((pixels).at(x, y))

std::shared_ptr<View> coloured(Rect frame, Color colour)
{
    auto view = View::create(frame);
    view->setBackgroundColor(colour);
    return view;
}

// At scale 2 the 768 x 1024 point root becomes 1536 x 2048 pixels, while the picture still reports
// its size in points.
TEST(RendererTest, AScreenSizedTreeAtScaleTwoIsTwiceThePixels)
{
    auto root = coloured(Rect::make(0, 0, 768, 1024), Color::whiteColor());
    root->addSubview(coloured(Rect::make(0, 1000, 10, 24), Color::rgb(1, 0, 0)));
    const Picture picture = Renderer::render(*root, 2);
    EXPECT_EQ(picture.scale(), 2);
    EXPECT_EQ(picture.size(), (Size{768, 1024}));
    const PixelBuffer pixels = picture.pixels();
    EXPECT_EQ(pixels.width, 1536);
    EXPECT_EQ(pixels.height, 2048);
    // The red child spans points x 0..10 and y 1000..1024, which is pixels x 0..20 and y
    // 2000..2048; pixel x 30 is point 15, past the child and on the white root.
    EXPECT_PIXEL(pixels, 5, 2040, kRed);
    EXPECT_PIXEL(pixels, 30, 2040, kWhite);
}

TEST(RendererTest, ARotatedChildLandsWhereItsFrameSays)
{
    auto root = coloured(Rect::make(0, 0, 200, 200), Color::whiteColor());
    // A 100 x 20 bar at (50, 90): turned a quarter it stands at x 90..110, y 50..150.
    auto bar = coloured(Rect::make(50, 90, 100, 20), Color::rgb(1, 0, 0));
    // A mark at the bar's right end shows which way it turned: clockwise puts it at the bottom.
    bar->addSubview(coloured(Rect::make(90, 0, 10, 20), Color::rgb(0, 0, 1)));
    root->addSubview(bar);
    bar->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
    const Rect frame = bar->frame();
    EXPECT_NEAR(frame.origin.x, 90, 1e-9);
    EXPECT_NEAR(frame.origin.y, 50, 1e-9);
    EXPECT_NEAR(frame.size.width, 20, 1e-9);
    EXPECT_NEAR(frame.size.height, 100, 1e-9);

    // The bar's centre is (100, 100), so it turns in place; pixels at x 85 and 115 fall just
    // outside the turned strip x 90..110, and x 60 and 140 are where the unturned bar would have
    // been.
    const PixelBuffer pixels = Renderer::render(*root, 1).pixels();
    EXPECT_PIXEL(pixels, 100, 60, kRed);
    EXPECT_PIXEL(pixels, 100, 145, kBlue);
    EXPECT_PIXEL(pixels, 60, 100, kWhite);
    EXPECT_PIXEL(pixels, 140, 100, kWhite);
    EXPECT_PIXEL(pixels, 85, 100, kWhite);
    EXPECT_PIXEL(pixels, 115, 100, kWhite);
}

TEST(RendererTest, BordersLieInsideAndCornersAreRounded)
{
    auto view = coloured(Rect::make(0, 0, 100, 100), Color::rgb(0, 0, 1));
    view->setBorderWidth(4);
    view->setBorderColor(Color::rgb(1, 0, 0));
    view->setCornerRadius(20);
    // The 100 point view renders as 200 x 200 pixels; the 4 point border becomes 8 pixels and the
    // 20 point radius becomes 40.
    const PixelBuffer pixels = Renderer::render(*view, 2).pixels();
    EXPECT_PIXEL(pixels, 2, 100, kRed);     // the border's 8 pixels at scale 2 start at the edge
    EXPECT_PIXEL(pixels, 196, 100, kRed);
    EXPECT_PIXEL(pixels, 100, 2, kRed);
    EXPECT_PIXEL(pixels, 20, 100, kBlue);
    EXPECT_PIXEL(pixels, 100, 100, kBlue);
    EXPECT_PIXEL(pixels, 2, 2, kClear);     // cut off by the radius
    EXPECT_PIXEL(pixels, 197, 197, kClear);
}

TEST(RendererTest, ClippingHiddenAlphaAndBoundsOrigin)
{
    auto root = coloured(Rect::make(0, 0, 100, 100), Color::whiteColor());
    auto clipper = coloured(Rect::make(0, 0, 50, 50), Color::rgb(0, 0, 1));
    clipper->setClipsToBounds(true);
    clipper->addSubview(coloured(Rect::make(25, 25, 50, 50), Color::rgb(1, 0, 0)));
    root->addSubview(clipper);
    auto loose = View::create(Rect::make(50, 50, 10, 10));
    loose->addSubview(coloured(Rect::make(20, 20, 20, 20), Color::rgb(1, 0, 0))); // spills to 70..80
    root->addSubview(loose);
    auto hidden = coloured(Rect::make(0, 80, 20, 20), Color::rgb(1, 0, 0));
    hidden->setHidden(true);
    root->addSubview(hidden);
    auto faint = coloured(Rect::make(80, 0, 20, 20), Color::black());
    faint->setAlpha(0.5);
    root->addSubview(faint);
    // Scrolled content: the bounds origin shifts what is shown.
    auto scroller = View::create(Rect::make(60, 0, 20, 20));
    scroller->setClipsToBounds(true);
    scroller->setBounds(Rect::make(10, 0, 20, 20));
    scroller->addSubview(coloured(Rect::make(10, 0, 5, 20), Color::rgb(1, 0, 0)));
    root->addSubview(scroller);

    // The clipper's child spans 25..75 but is cut at 50, while `loose` does not clip, so its child
    // shows at 70..80 even though that lies outside its parent's 10 x 10 frame.
    const PixelBuffer pixels = Renderer::render(*root, 1).pixels();
    EXPECT_PIXEL(pixels, 40, 40, kRed);
    EXPECT_PIXEL(pixels, 55, 40, kWhite);  // clipped away
    EXPECT_PIXEL(pixels, 75, 75, kRed);    // not clipped
    EXPECT_PIXEL(pixels, 10, 90, kWhite);  // hidden
    // Black at alpha 0.5 over white gives 255 x 0.5, about 128, in each colour channel, and the
    // result stays opaque.
    EXPECT_PIXEL(pixels, 90, 10, (Rgba8{128, 128, 128, 255}));
    // The scroller's bounds start at x 10, so its child at x 10..15 shows at the scroller's left
    // edge: window x 60..65, red at 62 and white at 67.
    EXPECT_PIXEL(pixels, 62, 10, kRed);
    EXPECT_PIXEL(pixels, 67, 10, kWhite);
}

class CrossDrawingView : public View {
public:
    using View::View;
    // Draws in the view's bounds coordinates, so the square covers the view's top-left 10 x 10
    // points on top of its background.
    void drawContent(Canvas& canvas) override { canvas.fillRect(Rect::make(0, 0, 10, 10), Color::rgb(1, 0, 0)); }
};

TEST(RendererTest, ContentDrawsAfterTheBackgroundInBoundsCoordinates)
{
    auto root = coloured(Rect::make(0, 0, 100, 100), Color::whiteColor());
    auto view = std::make_shared<CrossDrawingView>(Rect::make(50, 50, 30, 30));
    view->setBackgroundColor(Color::rgb(0, 0, 1));
    root->addSubview(view);
    const PixelBuffer pixels = Renderer::render(*root, 1).pixels();
    // The view spans 50..80, so its red square covers 50..60 and the blue background shows at 65.
    EXPECT_PIXEL(pixels, 55, 55, kRed);
    EXPECT_PIXEL(pixels, 65, 65, kBlue);
}

TEST(RendererTest, DrawPaintsIntoAGivenCanvas)
{
    auto view = coloured(Rect::make(300, 300, 20, 20), Color::rgb(1, 0, 0));
    ImageContext context({40, 40}, true, 1);
    context.canvas().fillRect(Rect::make(0, 0, 40, 40), Color::whiteColor());
    // The view's frame puts it at (300, 300), yet its red fills the canvas's top-left 20 x 20
    // points, so `draw` paints the view at the canvas origin rather than at its frame position.
    Renderer::draw(*view, context.canvas());
    const PixelBuffer pixels = context.picture().pixels();
    EXPECT_PIXEL(pixels, 10, 10, kRed);
    EXPECT_PIXEL(pixels, 30, 30, kWhite);
}

// Built on the manual clock so that `advance` can move an animation to a chosen point in time.
class RendererAnimationTest : public ManualClockTest { };

TEST_F(RendererAnimationTest, DrawsWhatIsOnScreenNowAndLaysOutFirst)
{
    class Laying : public View {
    public:
        using View::View;
        std::shared_ptr<View> child = View::create();
        // Sizes the child to the left half of the bounds each pass; the superview check keeps
        // repeated passes from adding it again.
        void layoutSubviews() override
        {
            child->setFrame(Rect::make(0, 0, bounds().size.width / 2, bounds().size.height));
            child->setBackgroundColor(Color::rgb(0, 0, 1));
            if (!child->superview())
                addSubview(child);
        }
    };
    auto root = coloured(Rect::make(0, 0, 100, 100), Color::whiteColor());
    auto laying = std::make_shared<Laying>(Rect::make(0, 50, 100, 50));
    root->addSubview(laying);
    auto box = coloured(Rect::make(0, 0, 20, 20), Color::rgb(1, 0, 0));
    root->addSubview(box);
    View::animate(1.0, 0, AnimationCurve::Linear, [&] { box->setFrame(Rect::make(80, 0, 20, 20)); });
    advance(0.5);
    // The box moves linearly from x 0 to 80 over one second, so after 0.5 s it covers 40..60 and
    // the pixel at x 50 is red; blue at (25, 75) shows that render ran the pending layout before
    // drawing.
    const PixelBuffer pixels = Renderer::render(*root, 1).pixels();
    EXPECT_PIXEL(pixels, 50, 10, kRed);
    EXPECT_PIXEL(pixels, 10, 10, kWhite);
    EXPECT_PIXEL(pixels, 90, 10, kWhite);
    EXPECT_PIXEL(pixels, 25, 75, kBlue);
    EXPECT_PIXEL(pixels, 75, 75, kWhite);
}

TEST(RendererWindowTest, WindowDrawsRootAndPresentedSheetOverIt)
{
    auto window = Window::create();
    auto root = ViewController::create();
    window->setRootViewController(root);
    root->view()->setBackgroundColor(Color::whiteColor());
    auto sheet = ViewController::create();
    sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    sheet->view()->setBackgroundColor(Color::rgb(0, 0, 1));
    root->presentViewController(sheet, false);
    const PixelBuffer pixels = Renderer::renderWindow(*window, 1).pixels();
    EXPECT_EQ(pixels.width, 768);
    EXPECT_PIXEL(pixels, 384, 512, kBlue);
    // The sheet's blue fills the window's centre, and the rest is dimmed: 255 x 0.6 = 153 in each
    // channel.
    EXPECT_PIXEL(pixels, 10, 10, (Rgba8{153, 153, 153, 255})); // white under a 40 % black dim
}

} // namespace
