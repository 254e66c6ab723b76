#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Control.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// A bundle of its own with a layouts folder, put back afterwards.
class LayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "layouts");
        std::ofstream(dir / "settings.json") << "{}";
        Bundle::main().setResourceDirectory(dir.path());
        LayoutLoader::shared().registerKind("TestControl", [](const Json&) { return Control::create(); });
    }
    void TearDown() override { Bundle::main().setResourceDirectory({}); }

    void write(const std::string& name, const std::string& json)
    {
        std::ofstream(dir / "layouts" / (name + ".json")) << json;
    }

    TempDir dir;
};

class PanelController : public ViewController {
public:
    explicit PanelController(std::string layout = {}) : ViewController(std::move(layout))
    {
        registerOutlet("titleView", [this](std::shared_ptr<View> view) { titleView = view; });
        registerOutlet("goButton", [this](std::shared_ptr<View> view) { goButton = std::dynamic_pointer_cast<Control>(view); });
        registerAction("go", [this](Control& sender) { ++goes; lastSender = &sender; });
    }
    std::shared_ptr<View> titleView;
    std::shared_ptr<Control> goButton;
    int goes = 0;
    Control* lastSender = nullptr;
};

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
    EXPECT_NEAR(controller->titleView->borderColor().alpha, 128 / 255.0, 1e-9);
    EXPECT_EQ(controller->titleView->autoresizingMask(), Autoresizing::FlexibleWidth);
    ASSERT_NE(controller->goButton, nullptr);
    auto unknown = root->viewWithTag(7);
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(unknown->isHidden());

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
    EXPECT_TRUE(unnamed->view()->subviews().empty());
    EXPECT_EQ(unnamed->titleView, nullptr);
}

TEST_F(LayoutTest, ActionsFireOnlyWhileTheControllerLives)
{
    write("PanelController", kPanel);
    auto controller = std::make_shared<PanelController>();
    auto view = controller->view();
    auto button = controller->goButton;
    controller.reset();
    ASSERT_NE(button, nullptr);
    button->sendActions(ControlEvent::TouchUpInside); // must not touch the dead controller
    SUCCEED();
}

TEST_F(LayoutTest, BrokenFilesLoadNothing)
{
    write("Broken", "{\"kind\": ");
    write("List", "[1, 2]");
    EXPECT_EQ(LayoutLoader::shared().loadNamed("Broken"), nullptr);
    EXPECT_EQ(LayoutLoader::shared().loadNamed("List"), nullptr);
    EXPECT_EQ(LayoutLoader::shared().loadNamed("Missing"), nullptr);
    EXPECT_EQ(LayoutLoader::pathForLayout("../settings"), std::nullopt);
    auto controller = std::make_shared<PanelController>("Broken");
    EXPECT_EQ(controller->view()->frame().size, (Size{768, 1024}));
}

TEST(LayoutColorTest, ReadsTheColourForms)
{
    struct Case {
        Json value;
        std::optional<Color> expected;
    };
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
