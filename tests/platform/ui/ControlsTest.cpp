/*
 * Exercises the basic controls, both in windows and on their own. For buttons it covers how a
 * touch is tracked and what events are sent, behaviour after a cancel, and per-state titles,
 * colours and backgrounds. It then covers the switch, label drawing and measuring, image view
 * content modes, the page control and the activity indicator. Most checks render at scale 1, so
 * pixel coordinates equal points, and they compare colours with a tolerance. halves gives a
 * picture whose placement can be read from its two colours, and the timed tests move the manual
 * clock with advance.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/Picture.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include "UiTestClock.h"

namespace {

constexpr Rgba8 kRed {255, 0, 0, 255};
constexpr Rgba8 kGreen {0, 255, 0, 255};

// A picture whose left half is red and right half green.
Picture halves(int width, int height)
{
    PixelBuffer pixels(width, height);
    pixels.fill(Rect::make(0, 0, width / 2, height), kRed);
    // With an odd width the green half gets the extra column: width 5 gives red columns 0..1 and
    // green columns 2..4.
    pixels.fill(Rect::make(width / 2, 0, width - width / 2, height), kGreen);
    return Picture::fromPixels(pixels);
}

bool near(Rgba8 a, Rgba8 b, int tolerance = 40)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance
        && std::abs(a.a - b.a) <= tolerance;
}

// Counts pixels of `area` (points, scale 1) close to `color`.
int countNear(const PixelBuffer& pixels, const Rect& area, Rgba8 color, int tolerance = 60)
{
    int count = 0;
    // Rows and columns stop at the buffer's height and width, so an area running past the picture
    // counts only the pixels inside it. The area's edges are truncated to whole pixels.
    for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()) && y < pixels.height; ++y) {
        for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()) && x < pixels.width; ++x) {
            if (near(pixels.at(x, y), color, tolerance))
                ++count;
        }
    }
    return count;
}

// A 120 x 40 button at (100, 100) in a 400 x 400 window, with targets that log the name of each
// event they receive.
struct ButtonFixture : public ManualClockTest {
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = Window::create(Rect::make(0, 0, 400, 400));
        button = Button::create(Rect::make(100, 100, 120, 40));
        window->addSubview(button);
        button->addTarget([this](Control&) { events.push_back("down"); }, ControlEvent::TouchDown);
        button->addTarget([this](Control&) { events.push_back("upInside"); }, ControlEvent::TouchUpInside);
        button->addTarget([this](Control&) { events.push_back("upOutside"); }, ControlEvent::TouchUpOutside);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<Button> button;
    std::vector<std::string> events;
};

TEST_F(ButtonFixture, TouchUpInsideOnlyWhenReleasedInsideAndHighlightedWhileDownInside)
{
    window->sendTouch({150, 120}, TouchPhase::Began);
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->state(), ControlState::Highlighted);
    // Far away the button lets go of its highlight; back inside it takes it again.
    window->sendTouch({390, 390}, TouchPhase::Moved);
    EXPECT_FALSE(button->isHighlighted());
    window->sendTouch({160, 125}, TouchPhase::Moved);
    EXPECT_TRUE(button->isHighlighted());
    // Released inside after coming back, so the button sends upInside and the highlight clears.
    window->sendTouch({160, 125}, TouchPhase::Ended);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(events, (std::vector<std::string> {"down", "upInside"}));

    events.clear();
    window->sendTouch({150, 120}, TouchPhase::Began);
    window->sendTouch({390, 390}, TouchPhase::Moved);
    window->sendTouch({390, 390}, TouchPhase::Ended);
    EXPECT_EQ(events, (std::vector<std::string> {"down", "upOutside"}));
}

struct CancelCase {
    const char* name;
    std::vector<Point> movesAfterCancel;
    Point release;
};

class ButtonCancelTest : public ButtonFixture, public testing::WithParamInterface<CancelCase> { };

// Once its touch is cancelled (a scroll view took it), the control sends nothing for that touch.
TEST_P(ButtonCancelTest, NothingAfterCancelUntilTheNextTouch)
{
    button->addTarget([this](Control&) { events.push_back("cancel"); }, ControlEvent::TouchCancel);
    window->sendTouch({150, 120}, TouchPhase::Began);
    // A touch made by hand stands for one that a scroll view took over. It is cancelled twice, but
    // the log expects only one cancel, so a second cancel for the same touch sends nothing.
    auto touch = std::make_shared<Touch>(window, button, Point {150, 120}, 0, 1);
    button->touchesCancelled({touch});
    button->touchesCancelled({touch});
    // Even moving back inside after the cancel does not bring the highlight back.
    for (Point p : GetParam().movesAfterCancel) {
        window->sendTouch(p, TouchPhase::Moved);
        EXPECT_FALSE(button->isHighlighted());
    }
    window->sendTouch(GetParam().release, TouchPhase::Ended);
    EXPECT_EQ(events, (std::vector<std::string> {"down", "cancel"}));
    EXPECT_FALSE(button->isHighlighted());

    events.clear();
    window->tap({150, 120});
    EXPECT_EQ(events, (std::vector<std::string> {"down", "upInside"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonCancelTest,
    testing::Values(CancelCase {"releasedInside", {}, {150, 120}},
        CancelCase {"releasedOutside", {}, {390, 390}},
        CancelCase {"movedBackInsideThenReleased", {{390, 390}, {160, 125}}, {160, 125}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonFixture, StateValuesFallBackToNormalAndShowWhileHighlighted)
{
    button->setTitle("选照片", ControlState::Normal);
    button->setTitleColor(Color::rgb(1, 0, 0), ControlState::Normal);
    button->setTitleColor(Color::rgb(0, 0, 1), ControlState::Highlighted);
    button->titleLabel()->setFont(Font::named("AppleGothic", 17));
    EXPECT_EQ(button->currentTitle(), "选照片");
    // No title is set for Highlighted, so asking for it gives nullopt. Yet while pressed,
    // currentTitle falls back to the Normal title.
    EXPECT_EQ(button->title(ControlState::Highlighted), std::nullopt);

    const Rect area = Rect::make(100, 100, 120, 40);
    auto pixelsNow = [&] { return Renderer::render(*window, 1).pixels(); };
    auto idle = pixelsNow();
    // When idle, the title glyphs show in the Normal red, and there is no blue anywhere in the
    // button.
    EXPECT_GT(countNear(idle, area, {255, 0, 0, 255}), 10);
    EXPECT_EQ(countNear(idle, area, {0, 0, 255, 255}), 0);

    window->sendTouch({150, 120}, TouchPhase::Began);
    EXPECT_EQ(button->currentTitle(), "选照片");
    auto pressed = pixelsNow();
    // When pressed, the Highlighted blue replaces the red entirely.
    EXPECT_GT(countNear(pressed, area, {0, 0, 255, 255}), 10);
    EXPECT_EQ(countNear(pressed, area, {255, 0, 0, 255}), 0);
    window->sendTouch({150, 120}, TouchPhase::Ended);

    button->setEnabled(false);
    EXPECT_EQ(button->state(), ControlState::Disabled);
    // No colour is set for Disabled, so the button uses the Normal red.
    EXPECT_EQ(button->currentTitleColor(), Color::rgb(1, 0, 0));
}

TEST_F(ButtonFixture, BackgroundPictureFollowsTheState)
{
    // The 20 x 20 picture is stretched over the 120 x 40 button (x 100..220), so x 105 falls in
    // its red half and x 215 in its green half.
    button->setBackgroundPicture(halves(20, 20), ControlState::Normal);
    PixelBuffer blue(4, 4);
    blue.fill(Rect::make(0, 0, 4, 4), {0, 0, 255, 255});
    button->setBackgroundPicture(Picture::fromPixels(blue), ControlState::Highlighted);

    auto idle = Renderer::render(*window, 1).pixels();
    EXPECT_TRUE(near(idle.at(105, 120), kRed));
    EXPECT_TRUE(near(idle.at(215, 120), kGreen));

    window->sendTouch({150, 120}, TouchPhase::Began);
    auto pressed = Renderer::render(*window, 1).pixels();
    EXPECT_TRUE(near(pressed.at(105, 120), {0, 0, 255, 255}));
    EXPECT_TRUE(near(pressed.at(215, 120), {0, 0, 255, 255}));
}

TEST_F(ManualClockTest, SwitchFlipsOnTapAndKeepsItsSize)
{
    auto window = Window::create(Rect::make(0, 0, 400, 400));
    // Asked for 30 x 20, as a dialog does; the switch keeps 51 x 31.
    auto toggle = Switch::create(Rect::make(155, 100, 30, 20));
    window->addSubview(toggle);
    EXPECT_EQ(toggle->frame(), Rect::make(155, 100, 51, 31));

    std::vector<std::string> seen;
    toggle->addTarget([&](Control& sender) { seen.push_back(std::string("changed ") + (static_cast<Switch&>(sender).isOn() ? "on" : "off")); },
        ControlEvent::ValueChanged);
    toggle->addTarget([&](Control& sender) { seen.push_back(std::string("up ") + (static_cast<Switch&>(sender).isOn() ? "on" : "off")); },
        ControlEvent::TouchUpInside);

    // (170, 110) lies inside the 51 x 31 frame. Each tap flips the switch and sends ValueChanged,
    // then TouchUpInside, with isOn already updated in both.
    window->tap({170, 110});
    EXPECT_TRUE(toggle->isOn());
    window->tap({170, 110});
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(seen, (std::vector<std::string> {"changed on", "up on", "changed off", "up off"}));

    // Released far outside: no change.
    window->sendTouch({170, 110}, TouchPhase::Began);
    window->sendTouch({399, 399}, TouchPhase::Moved);
    window->sendTouch({399, 399}, TouchPhase::Ended);
    EXPECT_FALSE(toggle->isOn());

    toggle->setFrame(Rect::make(10, 10, 200, 200));
    window->layoutIfNeeded();
    // A new frame keeps its origin, but the switch goes back to 51 x 31.
    EXPECT_EQ(toggle->frame(), Rect::make(10, 10, 51, 31));

    // On is drawn green, off white.
    toggle->setOn(true);
    auto on = Renderer::render(*window, 1).pixels();
    EXPECT_TRUE(near(on.at(15, 25), {76, 217, 100, 255}));
}

TEST(LabelTest, DrawsChineseGlyphs)
{
    auto label = Label::create(Rect::make(0, 0, 200, 40), "正在努力加载中");
    label->setBackgroundColor(Color::whiteColor());
    label->setFont(Font::systemFont(25));
    auto pixels = Renderer::render(*label, 1).pixels();
    // The label has a white background, and its glyphs are counted as dark pixels with a wide
    // tolerance.
    const int dark = countNear(pixels, Rect::make(0, 0, 200, 40), {0, 0, 0, 255}, 100);
    EXPECT_GT(dark, 100);
    // Seven glyphs of 25 points reach well past the first 100 points.
    EXPECT_GT(countNear(pixels, Rect::make(100, 0, 100, 40), {0, 0, 0, 255}, 100), 30);
    // Centred vertically: nothing in the top rows.
    EXPECT_EQ(countNear(pixels, Rect::make(0, 0, 200, 3), {0, 0, 0, 255}, 100), 0);
}

TEST(LabelTest, TextColorAndAlignment)
{
    auto label = Label::create(Rect::make(0, 0, 300, 30), "汀溪");
    label->setTextColor(Color::rgb(1, 0, 0));
    label->setTextAlignment(TextAlignment::Right);
    auto pixels = Renderer::render(*label, 1).pixels();
    // Two glyphs aligned right in 300 points leave the left 200 points empty and put all the red
    // in the last 100.
    EXPECT_EQ(countNear(pixels, Rect::make(0, 0, 200, 30), kRed, 100), 0);
    EXPECT_GT(countNear(pixels, Rect::make(200, 0, 100, 30), kRed, 100), 20);
}

TEST(LabelTest, SizeToFitMeasuresTheText)
{
    auto label = Label::create(Rect::make(280, 806, 10, 10), "正在努力加载中...");
    label->setFont(Font::systemFont(25));
    label->sizeToFit();
    // On one line, the size equals what TextLayout measures with no size limit, tail truncation
    // and a single line. The origin stays where it was.
    const Size single = label->bounds().size;
    EXPECT_EQ(label->frame().origin, (Point {280, 806}));
    EXPECT_EQ(single, TextLayout::measure("正在努力加载中...", Font::systemFont(25), {}, LineBreakMode::TruncateTail, 1));
    EXPECT_GT(single.width, 150);
    EXPECT_GE(single.height, 25);

    // With any number of lines the current width limits it and the text wraps.
    label->setNumberOfLines(0);
    label->setBounds(Rect::make(0, 0, 80, 10));
    label->sizeToFit();
    EXPECT_LE(label->bounds().width(), 80);
    EXPECT_GE(label->bounds().height(), 2 * single.height);

    label->setText("");
    label->sizeToFit();
    // Empty text measures to zero in both directions.
    EXPECT_EQ(label->bounds().size, (Size {0, 0}));
}

struct ContentModeCase {
    ContentMode mode;
    Point point;
    std::optional<Rgba8> expected; // none: nothing drawn there
};

class ImageViewContentModeTest : public testing::TestWithParam<ContentModeCase> { };

TEST_P(ImageViewContentModeTest, PlacesThePicture)
{
    const auto& param = GetParam();
    auto holder = View::create(Rect::make(0, 0, 100, 100));
    // The 40 x 20 picture is red for x 0..20 and green for x 20..40. The view clips to its 100 x
    // 100 bounds, and the holder has no background, so pixels that are not painted keep alpha 0.
    // ScaleToFill stretches the picture over the whole view, so (5, 5) is red and (95, 95) is
    // green.
    auto image = ImageView::create(Rect::make(0, 0, 100, 100));
    image->setClipsToBounds(true);
    image->setPicture(halves(40, 20));
    image->setContentMode(param.mode);
    holder->addSubview(image);
    auto pixels = Renderer::render(*holder, 1).pixels();
    // TopLeft keeps the picture at 0..40 x 0..20, so (35, 5) is green and (5, 30) is empty.
    // BottomRight puts it at 60..100 x 80..100, so (65, 95) is red and (65, 70) is empty.
    const Rgba8 got = pixels.at(static_cast<int>(param.point.x), static_cast<int>(param.point.y));
    if (param.expected)
        EXPECT_TRUE(near(got, *param.expected)) << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a);
    else
        EXPECT_EQ(got.a, 0);
}

// AspectFit scales the picture by 2.5 to 100 x 50 at y 25..75, so (5, 10) and (50, 90) are empty,
// (5, 50) is red and (95, 50) is green. AspectFill scales by 5 to 200 x 100 at x -50..150, which
// is red up to x 50. Center keeps 40 x 20 at 30..70 x 40..60, so (35, 50) is red, (65, 50) is
// green and (10, 50) is empty.
INSTANTIATE_TEST_SUITE_P(Modes, ImageViewContentModeTest,
    testing::Values(ContentModeCase {ContentMode::ScaleToFill, {5, 5}, kRed},
        ContentModeCase {ContentMode::ScaleToFill, {95, 95}, kGreen},
        ContentModeCase {ContentMode::ScaleAspectFit, {5, 10}, std::nullopt},
        ContentModeCase {ContentMode::ScaleAspectFit, {5, 50}, kRed},
        ContentModeCase {ContentMode::ScaleAspectFit, {95, 50}, kGreen},
        ContentModeCase {ContentMode::ScaleAspectFit, {50, 90}, std::nullopt},
        // Aspect fill makes it 200 x 100 centred: the middle of the view is the picture's middle.
        ContentModeCase {ContentMode::ScaleAspectFill, {5, 5}, kRed},
        ContentModeCase {ContentMode::ScaleAspectFill, {45, 95}, kRed},
        ContentModeCase {ContentMode::ScaleAspectFill, {55, 5}, kGreen},
        ContentModeCase {ContentMode::Center, {35, 50}, kRed},
        ContentModeCase {ContentMode::Center, {65, 50}, kGreen},
        ContentModeCase {ContentMode::Center, {10, 50}, std::nullopt},
        ContentModeCase {ContentMode::TopLeft, {5, 5}, kRed},
        ContentModeCase {ContentMode::TopLeft, {35, 5}, kGreen},
        ContentModeCase {ContentMode::TopLeft, {5, 30}, std::nullopt},
        ContentModeCase {ContentMode::BottomRight, {65, 95}, kRed},
        ContentModeCase {ContentMode::BottomRight, {95, 95}, kGreen},
        ContentModeCase {ContentMode::BottomRight, {65, 70}, std::nullopt}));

TEST(ImageViewTest, HighlightedPictureAndTouches)
{
    auto image = ImageView::create(Rect::make(0, 0, 10, 10));
    EXPECT_FALSE(image->isUserInteractionEnabled());
    PixelBuffer blue(2, 2);
    blue.fill(Rect::make(0, 0, 2, 2), {0, 0, 255, 255});
    image->setPicture(halves(2, 2));
    image->setHighlightedPicture(Picture::fromPixels(blue));
    // The 2 x 2 picture fills the 10 x 10 view, so (2, 5) is in its red half until highlighting
    // swaps in the blue picture.
    EXPECT_TRUE(near(Renderer::render(*image, 1).pixels().at(2, 5), kRed));
    image->setHighlighted(true);
    EXPECT_TRUE(near(Renderer::render(*image, 1).pixels().at(2, 5), {0, 0, 255, 255}));

    // Made from a picture, the view takes the picture's size at the origin.
    auto sized = ImageView::create(std::optional<Picture>(halves(40, 20)));
    EXPECT_EQ(sized->frame(), Rect::make(0, 0, 40, 20));
}

TEST_F(ManualClockTest, PageControlStepsOnTapsAndDrawsTheCurrentDot)
{
    auto window = Window::create(Rect::make(0, 0, 768, 1024));
    auto pages = PageControl::create(Rect::make(0, 820, 768, 86));
    pages->setNumberOfPages(4);
    pages->setCurrentPageIndicatorTintColor(Color::rgb(1, 0, 0));
    pages->setPageIndicatorTintColor(Color::rgb(0, 1, 0));
    window->addSubview(pages);
    int changes = 0;
    pages->addTarget([&](Control&) { ++changes; }, ControlEvent::ValueChanged);

    // A tap on the right part goes to the next page and one on the left part to the previous page:
    // 0 to 1, then back to 0.
    window->tap({600, 860});
    EXPECT_EQ(pages->currentPage(), 1);
    window->tap({100, 860});
    window->tap({100, 860});
    EXPECT_EQ(pages->currentPage(), 0);
    EXPECT_EQ(changes, 2); // the last tap could not go further left

    pages->setCurrentPage(2);
    auto pixels = Renderer::render(*pages, 1).pixels();
    for (int page = 0; page < 4; ++page) {
        // The current page's dot is drawn in the current tint (red), and the others in the page
        // tint (green).
        const Point c = pages->dotRect(page).center();
        EXPECT_TRUE(near(pixels.at(static_cast<int>(c.x), static_cast<int>(c.y)), page == 2 ? kRed : kGreen)) << page;
    }
    // An out-of-range page is clamped to the last one, 3.
    pages->setCurrentPage(9);
    EXPECT_EQ(pages->currentPage(), 3);
}

TEST_F(ManualClockTest, ActivityIndicatorSpinsOnTheRunLoopClock)
{
    // WhiteLarge is 37 x 37 and hidden until started.
    auto spinner = ActivityIndicatorView::create(ActivityIndicatorStyle::WhiteLarge);
    EXPECT_EQ(spinner->bounds().size, (Size {37, 37}));
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    const int first = spinner->step();
    // Three step intervals plus a millisecond move three steps, wrapping at 12, so a first step of
    // 10 becomes 1.
    advance(ActivityIndicatorView::kStepInterval * 3 + 0.001);
    EXPECT_EQ(spinner->step(), (first + 3) % 12);
    auto before = Renderer::render(*spinner, 1).pixels();
    advance(ActivityIndicatorView::kStepInterval);
    auto after = Renderer::render(*spinner, 1).pixels();
    EXPECT_NE(before.rgba, after.rgba);

    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    // Stopping hides the spinner, and the step then stays the same however far the clock runs.
    const int stopped = spinner->step();
    advance(1);
    EXPECT_EQ(spinner->step(), stopped);

    // Turning hidesWhenStopped off shows the stopped spinner at once.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
}

} // namespace
