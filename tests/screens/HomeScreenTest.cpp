/*
 * Tests the home screen's try-on button against chosen category replies. Only a success field of
 * 1, as a number or as the text "1", pushes the try-on screen and hands it the titles; other
 * replies toast an error and leave the home screen on top. It also checks that the progress
 * overlay blocks the window on every reply path, that later successes reuse the one try-on screen
 * held in a slot for the whole process, that the about panel slides in, and that button styling
 * follows the system version.
 */
#include "platform/ui/Button.h"
#include "screens/SetupViewController.h"
#include "screens/TryOnScreenSlot.h"
#include "tests/screens/HomeScreenFixture.h"
#include "tryon/TryGlassViewController.h"

namespace {

// The slot is filled once per process; a test that needs it empty runs alone (as CTest runs each).
#define SKIP_UNLESS_THE_SLOT_IS_EMPTY()                                                                    \
    if (TryOnScreenSlot::current())                                                                        \
    GTEST_SKIP() << "the try-on slot was filled by an earlier test of this process"

struct CategoryCase {
    const char* name;
    const char* body;
    bool opens;
};

// Prints the case name in failure messages.
inline void PrintTo(const CategoryCase& value, std::ostream* out) { *out << value.name; }

} // namespace

class HomeCategoryReplyTest : public HomeScreenTest, public testing::WithParamInterface<CategoryCase> { };

// Only a "success" that reads "1" as text opens the try-on screen; every other reply toasts "webfail".
TEST_P(HomeCategoryReplyTest, OpensTheTryOnScreenOnlyWhenSuccessReadsOne)
{
    answerCategories(GetParam().body);
    // Records the slot before the tap, so a failed reply can be shown to leave it unchanged.
    const auto before = TryOnScreenSlot::current();
    ASSERT_TRUE(tapTryOnAndAnswer());

    if (GetParam().opens) {
        const auto screen = TryOnScreenSlot::current();
        ASSERT_TRUE(screen);
        EXPECT_EQ(stack->topViewController(), screen);
        EXPECT_EQ(screen->hostArr(), Json::array({ "全框", "半框" }));
        EXPECT_TRUE(toastTexts(*home->view()).empty());
    } else {
        EXPECT_EQ(TryOnScreenSlot::current(), before) << "nothing is created";
        EXPECT_EQ(stack->topViewController(), home);
        // Exactly one toast, the localised "webfail" text, appears on each non-opening case listed
        // here.
        EXPECT_EQ(toastTexts(*home->view()), std::vector<std::string> { KQUtil::getLocalized("webfail") });
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, HomeCategoryReplyTest,
    testing::Values(CategoryCase { "NumberOne", R"({"success": 1, "category": ["全框", "半框"]})", true },
        CategoryCase { "TextOne", R"({"success": "1", "category": ["全框", "半框"]})", true },
        CategoryCase { "TextTrue", R"({"success": "true", "category": ["全框"]})", false },
        CategoryCase { "NumberZero", R"({"success": 0, "category": ["全框"]})", false },
        CategoryCase { "TextZeroOne", R"({"success": "01", "category": ["全框"]})", false },
        CategoryCase { "NoSuccess", R"({"category": ["全框"]})", false },
        CategoryCase { "BareTrue", "true", false }, CategoryCase { "AList", R"([{"success": 1}])", false }),
    [](const testing::TestParamInfo<CategoryCase>& info) { return std::string(info.param.name); });

TEST_F(HomeScreenTest, TheOverlayCoversTheWindowUntilTheCategoryReplyArrivesOnEveryRoad)
{
    struct Road {
        const char* body;
        int status;
        const char* toast; // null: no toast
    };
    const Road roads[] = {
        { R"({"success": 0})", 200, "webfail" },
        { "<html>down</html>", 500, MainViewController::kConnectFailedText },
        { R"({"success": 1, "category": []})", 200, nullptr },
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.body);
        answerCategories(road.body, road.status);
        const int before = gate.arrived();
        tapOn(*home->boyBtn());
        ASSERT_TRUE(waitFor([&] { return gate.arrived() > before; }));
        // The overlay is up while the request is held at the gate.
        EXPECT_EQ(overlayCount(), 1U);
        // While it is up, a second tap reaches nothing.
        tapOn(*home->boyBtn());
        // Releasing one request lets the reply out. The arrival count checked after it proves that
        // the second tap started no request.
        gate.release(1);
        ASSERT_TRUE(waitFor([&] { return overlayCount() == 0; }));
        // Runs the main-thread work the reply queued, such as posting the toast, before the toasts
        // are read.
        RunLoop::main().runPending();
        EXPECT_EQ(gate.arrived(), before + 1);
        if (road.toast) {
            ASSERT_FALSE(toastTexts(*home->view()).empty());
            // The last toast is checked because earlier roads may have left toasts that are still
            // on screen.
            EXPECT_EQ(toastTexts(*home->view()).back(), KQUtil::getLocalized(road.toast));
        }
        // The empty-category success pushes a screen, so the stack is popped back to home before
        // the next road.
        if (stack->topViewController() != home)
            stack->popToRootViewController(false);
        advance(5); // the toasts go
    }
}

TEST_F(HomeScreenTest, EverySuccessPushesTheSameTryOnScreenWithoutAnimationAndHandsItTheNewTitles)
{
    ASSERT_TRUE(tapTryOnAndAnswer());
    const auto first = TryOnScreenSlot::current();
    ASSERT_TRUE(first);
    // Not animated: in place, and the home screen gone, before any time has passed.
    EXPECT_EQ(stack->topViewController(), first);
    EXPECT_TRUE(first->view()->window());
    // A pushed view that is not animating means the push was not animated.
    EXPECT_FALSE(first->view()->isAnimating());
    EXPECT_FALSE(home->view()->window());
    EXPECT_FALSE(stack->isNavigationBarHidden()) << "the try-on screen shows the bar";
    // Closes an action sheet the try-on screen may show, so it does not cover the later taps.
    if (auto sheet = ActionSheet::visibleSheet())
        sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);

    stack->popViewController(false);
    advance(1);
    // One second lets the non-animated pop settle before the bar state is read.
    EXPECT_TRUE(stack->isNavigationBarHidden()) << "the home screen hides the bar again";

    answerCategories(R"({"success": 1, "category": ["太阳镜"]})");
    ASSERT_TRUE(tapTryOnAndAnswer());
    EXPECT_EQ(TryOnScreenSlot::current(), first);
    EXPECT_EQ(stack->topViewController(), first);
    EXPECT_EQ(first->hostArr(), Json::array({ "太阳镜" }));
    // The second success reuses the same screen object with the new single title, and the stack
    // stays at home plus try-on, so no second copy is pushed.
    EXPECT_EQ(stack->viewControllers().size(), 2U);
}

TEST_F(HomeScreenTest, AFailedFirstTapCreatesNothingAndTheNextSuccessCreatesTheScreen)
{
    SKIP_UNLESS_THE_SLOT_IS_EMPTY();
    // A body that is not JSON takes the connect-failed road rather than "webfail", and nothing is
    // created.
    answerCategories("faulse");
    ASSERT_TRUE(tapTryOnAndAnswer());
    EXPECT_EQ(TryOnScreenSlot::current(), nullptr);
    EXPECT_EQ(toastTexts(*home->view()), std::vector<std::string> { MainViewController::kConnectFailedText });

    answerCategories(R"({"success": "1", "category": ["全框"]})");
    ASSERT_TRUE(tapTryOnAndAnswer());
    ASSERT_TRUE(TryOnScreenSlot::current());
    EXPECT_EQ(stack->topViewController(), TryOnScreenSlot::current());
}

TEST_F(HomeScreenTest, TheAboutPanelIsPushedAnimated)
{
    std::shared_ptr<Button> about = home->aboutBtn();
    ASSERT_TRUE(about);
    tapOn(*about);
    auto panel = std::dynamic_pointer_cast<SetupViewController>(stack->topViewController());
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->view()->isAnimating()) << "sliding in";
    // Right after the tap the drawn centre is still right of x = 384, so the panel is still
    // sliding in.
    EXPECT_GT(panel->view()->presentationCenter().x, 384);
    advance(1);
    EXPECT_FALSE(panel->view()->isAnimating());
}

struct StylingCase {
    const char* version;
    bool smallButtonsStyled;
};

inline void PrintTo(const StylingCase& value, std::ostream* out) { *out << value.version; }

class HomeStylingTest : public HomeScreenTest, public testing::WithParamInterface<StylingCase> {
protected:
    // The version has to be set before the fixture builds the home screen, so the parameter comes
    // in through the virtual.
    std::string systemVersion() const override { return GetParam().version; }
};

TEST_P(HomeStylingTest, BordersTheTryOnButtonAlwaysAndTheSmallButtonsFromSevenOn)
{
    const Color grey = Color::rgb255(213, 213, 213);
    // The try-on button's grey 1-point border holds on every version.
    EXPECT_EQ(home->boyBtn()->borderWidth(), 1);
    EXPECT_EQ(home->boyBtn()->borderColor(), grey);
    for (const auto& button : { home->aboutBtn(), home->zhaomuBtn() }) {
        ASSERT_TRUE(button);
        EXPECT_EQ(button->borderWidth(), GetParam().smallButtonsStyled ? 1 : 0);
        EXPECT_EQ(button->cornerRadius(), GetParam().smallButtonsStyled ? 5 : 0);
        // Only styled small buttons get a white background.
        EXPECT_EQ(button->backgroundColor() == Color::whiteColor(), GetParam().smallButtonsStyled);
    }
    EXPECT_TRUE(stack->isNavigationBarHidden());

    // Drawn: the try-on button's accent face and the grey border line of the join-us button.
    const Picture drawn = renderWindow();
    const Rect tryOn = home->boyBtn()->frame();
    // Insetting by 20 keeps the border out of the sample, and more than 5000 pixels near the
    // accent colour means the button face is drawn.
    EXPECT_GT(pixelsNear(drawn, tryOn.insetBy(20, 20), { 40, 130, 240, 255 }, 40), 5000);
    const Rect join = home->zhaomuBtn()->frame();
    // Samples the join button's top row, one pixel tall and 10 in from each end. More than 50 grey
    // pixels means a border was drawn.
    const int borderPixels = pixelsNear(drawn, { join.origin.x + 10, join.origin.y, join.size.width - 20, 1 },
        { 213, 213, 213, 255 }, 10);
    EXPECT_EQ(borderPixels > 50, GetParam().smallButtonsStyled);
}

INSTANTIATE_TEST_SUITE_P(Versions, HomeStylingTest,
    testing::Values(StylingCase { "7.0", true }, StylingCase { "8.1", true }, StylingCase { "6.1", false }),
    [](const testing::TestParamInfo<StylingCase>& info) {
        std::string name = std::string("System") + info.param.version;
        // Test names cannot contain '.', so "7.0" becomes "System7_0".
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });
