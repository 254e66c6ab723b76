/*
 * Tests LayoutLoader, which builds view trees from JSON layout files in the main bundle's layouts
 * folder, and how a ViewController loads such a layout and connects the outlets and actions it
 * names. Before each test, LayoutTest points the bundle at a fresh temporary directory and
 * registers a TestControl kind; write puts a named layout file there, and TearDown clears the
 * resource directory again. PanelController registers two outlets and one action and records what
 * it receives. Further tests cover broken and hostile files, numbers and depths at their limits,
 * trees built in code, and the colour forms colorFromJson accepts.
 */
#include <cstddef>
#include <fstream>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Control.h"
#include "platform/foundation/Json.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// A bundle of its own with a layouts folder, put back afterwards.
class LayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        // settings.json sits beside layouts/, giving pathForLayout("../settings") a real file
        // outside the folder to refuse.
        std::filesystem::create_directories(dir / "layouts");
        std::ofstream(dir / "settings.json") << "{}";
        Bundle::main().setResourceDirectory(dir.path());
        // The factory ignores its JSON and returns a Control, so kPanel's goButton can take taps
        // and send actions.
        LayoutLoader::shared().registerKind("TestControl", [](const Json&) { return Control::create(); });
    }
    void TearDown() override { Bundle::main().setResourceDirectory({}); }

    // Writes dir/layouts/<name>.json; for example, write("Broken", ...) creates
    // layouts/Broken.json.
    void write(const std::string& name, const std::string& json)
    {
        std::ofstream(dir / "layouts" / (name + ".json")) << json;
    }

    TempDir dir;
};

class PanelController : public ViewController {
public:
    // With an empty layout name the controller loads the layout named after its class, as the
    // first test shows with layouts/PanelController.json.
    explicit PanelController(std::string layout = {}) : ViewController(std::move(layout))
    {
        registerOutlet("titleView", [this](std::shared_ptr<View> view) { titleView = view; });
        // The cast leaves goButton null if the view wired to this outlet is not a Control.
        registerOutlet("goButton", [this](std::shared_ptr<View> view) { goButton = std::dynamic_pointer_cast<Control>(view); });
        // Counts the calls and keeps the sender, so a test can check that the action came from
        // goButton.
        registerAction("go", [this](Control& sender) { ++goes; lastSender = &sender; });
    }
    std::shared_ptr<View> titleView;
    std::shared_ptr<Control> goButton;
    int goes = 0;
    Control* lastSender = nullptr;
};

// The panel mixes colour forms (hex with and without alpha, and a 0–255 array with a fractional
// alpha). Tag 7 has an unregistered kind but is still expected to load as a hidden view.
const char* kPanel = R"({
  "kind": "View", "frame": [0, 0, 768, 1024], "backgroundColor": "#ffffff",
  "subviews": [
    {"kind": "View", "frame": [10, 20, 300, 40], "tag": 5, "outlet": "titleView",
     "backgroundColor": [213, 213, 213, 0.5], "cornerRadius": 5, "borderWidth": 1, "borderColor": "#ff000080",
     "autoresizing": ["flexibleWidth"]},
    {"kind": "TestControl", "frame": [100, 100, 200, 60], "tag": 6, "outlet": "goButton",
     "actions": [{"event": "touchUpInside", "selector": "go"}],
     "subviews": [{"kind": "NoSuchKind", "frame": [0, 0, 10, 10], "tag": 7, "hidden": true}]}
  ]
})";

TEST_F(LayoutTest, ControllerLoadsItsLayoutByClassNameAndConnectsOutletsAndActions)
{
    write("PanelController", kPanel);
    auto window = Window::create();
    auto controller = std::make_shared<PanelController>();
    window->setRootViewController(controller);

    auto root = controller->view();
    EXPECT_EQ(root->backgroundColor(), Color::whiteColor());
    ASSERT_EQ(root->subviews().size(), 2u);
    ASSERT_NE(controller->titleView, nullptr);
    EXPECT_EQ(controller->titleView, root->viewWithTag(5));
    EXPECT_EQ(controller->titleView->frame(), Rect::make(10, 20, 300, 40));
    EXPECT_EQ(controller->titleView->backgroundColor(), Color::rgb255(213, 213, 213, 0.5));
    EXPECT_EQ(controller->titleView->cornerRadius(), 5);
    EXPECT_EQ(controller->titleView->borderWidth(), 1);
    // The alpha byte 0x80 = 128 becomes 128 / 255 as a fraction.
    EXPECT_NEAR(controller->titleView->borderColor().alpha, 128 / 255.0, 1e-9);
    EXPECT_EQ(controller->titleView->autoresizingMask(), Autoresizing::FlexibleWidth);
    ASSERT_NE(controller->goButton, nullptr);
    auto unknown = root->viewWithTag(7);
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(unknown->isHidden());

    // (150, 130) lies inside goButton's frame, which spans x 100 to 300 and y 100 to 160.
    window->tap({150, 130});
    EXPECT_EQ(controller->goes, 1);
    EXPECT_EQ(controller->lastSender, controller->goButton.get());
}

TEST_F(LayoutTest, AGivenNameWinsAndAMissingFileGivesAPlainView)
{
    write("SharedPanel", kPanel);
    auto named = std::make_shared<PanelController>("SharedPanel");
    EXPECT_EQ(named->view()->subviews().size(), 2u);

    auto unnamed = std::make_shared<PanelController>();
    // No file named PanelController exists in this test, so the unnamed controller gets a plain
    // view with no subviews and no outlets set.
    EXPECT_TRUE(unnamed->view()->subviews().empty());
    EXPECT_EQ(unnamed->titleView, nullptr);
}

TEST_F(LayoutTest, ActionsFireOnlyWhileTheControllerLives)
{
    write("PanelController", kPanel);
    auto controller = std::make_shared<PanelController>();
    auto view = controller->view();
    auto button = controller->goButton;
    // The view and the button stay alive through local references while the controller that
    // registered the action is released.
    controller.reset();
    ASSERT_NE(button, nullptr);
    button->sendActions(ControlEvent::TouchUpInside); // must not touch the dead controller
    SUCCEED();
}

TEST_F(LayoutTest, BrokenFilesLoadNothing)
{
    // The first file is cut off mid-object; the second is valid JSON but an array, not a view
    // object.
    write("Broken", "{\"kind\": ");
    write("List", "[1, 2]");
    EXPECT_EQ(LayoutLoader::shared().loadNamed("Broken"), nullptr);
    EXPECT_EQ(LayoutLoader::shared().loadNamed("List"), nullptr);
    EXPECT_EQ(LayoutLoader::shared().loadNamed("Missing"), nullptr);
    // A name that climbs out of the layouts folder yields no path.
    EXPECT_EQ(LayoutLoader::pathForLayout("../settings"), std::nullopt);
    auto controller = std::make_shared<PanelController>("Broken");
    // Even when its layout fails to load, the controller still has a view, sized 768 x 1024.
    EXPECT_EQ(controller->view()->frame().size, (Size{768, 1024}));
}

namespace {

// Views inside views, `depth` of them, the innermost with `innermost` as its extra keys.
std::string nestedViews(std::size_t depth, const std::string& innermost = {})
{
    // depth 3 with extra keys E gives {"kind": "View", "subviews": [{"kind": "View", "subviews":
    // [{"kind": "View"E}]}]}, and depth 1 gives a single view.
    std::string text;
    for (std::size_t i = 1; i < depth; ++i)
        text += R"({"kind": "View", "subviews": [)";
    text += R"({"kind": "View")" + innermost + "}";
    for (std::size_t i = 1; i < depth; ++i)
        text += "]}";
    return text;
}

} // namespace

// Each row must load nothing and log both the file's full path and the text named in fault.
TEST_F(LayoutTest, HostileFilesAreRefusedWithAnErrorNamingTheFile)
{
    const struct {
        const char* name;
        std::string json;
        const char* fault; // in the log line
    } rows[] = {
        { "NestedDeeperThanJson", nestedViews(5000), "levels" },
        { "ViewsTooDeep", nestedViews(LayoutLoader::kMaxViewDepth + 1), "views nest deeper" },
        { "HugeTag", R"({"kind": "View", "tag": 1e43})", "\"tag\"" },
        { "TagPastInt", nestedViews(3, R"(, "tag": 2147483648)"), "\"tag\"" },
        { "HugeNumberOfLines", R"({"kind": "View", "subviews": [{"kind": "Label", "numberOfLines": 1e43}]})", "\"numberOfLines\"" },
        { "HugeNumberOfPages", R"({"kind": "PageControl", "numberOfPages": -1e43})", "\"numberOfPages\"" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        write(row.name, row.json);
        testing::internal::CaptureStderr();
        const auto view = LayoutLoader::shared().loadNamed(row.name);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(view, nullptr);
        EXPECT_NE(log.find((dir / "layouts" / (std::string(row.name) + ".json")).string()), std::string::npos) << log;
        EXPECT_NE(log.find(row.fault), std::string::npos) << log;
    }
}

TEST_F(LayoutTest, NumbersAndDepthsAtTheirLimitsLoad)
{
    // Exactly kMaxViewDepth levels and the smallest int tag must both load.
    write("Edges", nestedViews(LayoutLoader::kMaxViewDepth, R"(, "tag": -2147483648)"));
    // 2147483647.9 is accepted and read as the largest int, as checked below, so the fraction is
    // dropped rather than pushing the tag past the limit.
    write("Pages", R"({"kind": "PageControl", "tag": 2147483647.9, "numberOfPages": 3, "currentPage": 2})");
    auto edges = LayoutLoader::shared().loadNamed("Edges");
    ASSERT_NE(edges, nullptr);
    EXPECT_NE(edges->viewWithTag(std::numeric_limits<int>::min()), nullptr);
    auto pages = std::dynamic_pointer_cast<PageControl>(LayoutLoader::shared().loadNamed("Pages"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->tag(), std::numeric_limits<int>::max());
    EXPECT_EQ(pages->numberOfPages(), 3);
    EXPECT_EQ(pages->currentPage(), 2);
}

TEST(LayoutBuildTest, ATreeBuiltInCodeIsCheckedLikeAFile)
{
    // No parse bounds a value made in code: building it must not recurse once per level.
    Json node = { { "kind", "View" } };
    // Moving the child into each new parent keeps the build linear in cost; the finished tree is
    // 5001 views deep.
    for (int i = 0; i < 5000; ++i) {
        Json parent = { { "kind", "View" }, { "subviews", Json::array() } };
        parent["subviews"].push_back(std::move(node));
        node = std::move(parent);
    }
    EXPECT_EQ(LayoutLoader::shared().build(node), nullptr);
    EXPECT_EQ(LayoutLoader::shared().build({ { "kind", "View" }, { "tag", 1e43 } }), nullptr);
    EXPECT_NE(LayoutLoader::shared().build({ { "kind", "View" }, { "tag", 4 } }), nullptr);
}

TEST(LayoutColorTest, ReadsTheColourForms)
{
    struct Case {
        Json value;
        std::optional<Color> expected;
    };
    // Six hex digits give opaque colours, and eight add an alpha byte (E6 = 230). Arrays take
    // 0–255 channels with an optional alpha fraction. Five digits, non-hex digits, a mixed array
    // and a bare number are all refused.
    const Case cases[] = {
        {"#1179f7", Color::rgb255(17, 121, 247)},
        {"#1179F7E6", Color::rgb255(17, 121, 247, 230 / 255.0)},
        {"clear", Color::clear()},
        {"white", Color::whiteColor()},
        {Json::array({17, 121, 247, 0.9}), Color::rgb255(17, 121, 247, 0.9)},
        {Json::array({255, 0, 0}), Color::rgb(1, 0, 0)},
        {"#12345", std::nullopt},
        {"#zz0000", std::nullopt},
        {Json::array({1, "x", 3}), std::nullopt},
        {42, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LayoutLoader::colorFromJson(c.value), c.expected) << c.value.dump();
}

} // namespace
