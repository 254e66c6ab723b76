/*
 * Tests the application delegate's launch through a LaunchScreens whose three builders return
 * marked screens, so each test can read which role the launch gave the navigation root and the
 * splash. Each test reads and writes its launch flags in a UserDefaults file under its own
 * temporary folder. flagsOnDisk opens a second store on that file to see what was written. The
 * tests cover the choice of root, writing the flags, the first-launch directory, the window, the
 * outside clients and incoming URLs.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/AppDelegate.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/packages/FaceAnalysisClient.h"
#include "platform/packages/SharingClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "services/Util.h"
#include "tests/support/ManualClockFixture.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A screen that only says which role the launch made it for.
class MarkedScreen : public ViewController {
public:
    explicit MarkedScreen(std::string role) : role(std::move(role)) { }
    std::string role;
    std::shared_ptr<ViewController> presented;
    std::optional<ModalTransitionStyle> style;
};

std::string roleOf(const std::shared_ptr<ViewController>& controller)
{
    auto marked = std::dynamic_pointer_cast<MarkedScreen>(controller);
    // Anything that is not a MarkedScreen, null included, reads as "(none)", so a failed
    // comparison still prints a role.
    return marked ? marked->role : "(none)";
}

// Each test launches on a data folder of its own; the sharing client starts empty.
class AppDelegateTest : public ManualClockFixture {
protected:
    void SetUp() override
    {
        ManualClockFixture::SetUp();
        // Points the standard defaults at this test's folder before any launch reads the flags;
        // TearDown resets it with an empty path.
        UserDefaults::setStandardPath(dataFolder / "UserDefaults.sqlite");
        SharingClient::shared().resetForTesting();
    }
    void TearDown() override
    {
        // Resets the sharing client again and clears the Settings overrides, so nothing one test
        // set reaches the next.
        SharingClient::shared().resetForTesting();
        Settings::shared().clearOverrides();
        UserDefaults::setStandardPath({});
        ManualClockFixture::TearDown();
    }

    std::shared_ptr<AppDelegate> launch()
    {
        // The splash builder keeps the controller it is asked to present and its transition style,
        // so tests can check what the splash holds.
        auto delegate = std::make_shared<AppDelegate>(LaunchScreens {
            [](std::shared_ptr<ViewController> presented, ModalTransitionStyle style) {
                auto splash = std::make_shared<MarkedScreen>("splash");
                splash->presented = std::move(presented);
                splash->style = style;
                return splash;
            },
            [] { return std::make_shared<MarkedScreen>("guide"); },
            [] { return std::make_shared<MarkedScreen>("home"); },
        });
        // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions
        // returning void; a failed launch is reported and the delegate is still returned.
        EXPECT_TRUE(delegate->didFinishLaunching(Application::shared(), Json::object()));
        return delegate;
    }

    // The flags as a new store on the same file reads them: what reached the disk.
    [[nodiscard]] std::pair<bool, bool> flagsOnDisk() const
    {
        UserDefaults store(dataFolder / "UserDefaults.sqlite");
        // Returned as the pair (ever launched, first launch).
        return { store.boolForKey(AppDelegate::kEverLaunchedKey), store.boolForKey(AppDelegate::kFirstLaunchKey) };
    }

    TempDir dataFolder;
};

TEST_F(AppDelegateTest, TheLaunchFlagsChooseTheRootAndAreWrittenOnlyOnTheVeryFirstLaunch)
{
    const struct {
        const char* name;
        std::optional<bool> everLaunched, firstLaunch; // before the launch; nothing: never set
        const char* root;
        bool directoryMade;
    } cases[] = {
        { "first launch", std::nullopt, std::nullopt, "guide", true },
        { "after the guide's last button", true, false, "home", false },
        { "after quitting inside the guide", true, true, "guide", false },
        // Only "everLaunched" guards the first-launch steps; "firstLaunch" alone picks the root.
        { "first-launch flag set by hand", std::nullopt, true, "guide", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one data folder, so each case first removes the first-launch directory
        // and both flags.
        fs::remove_all(AppDelegate::firstLaunchDirectory());
        UserDefaults& defaults = UserDefaults::standard();
        defaults.removeObject(AppDelegate::kEverLaunchedKey);
        defaults.removeObject(AppDelegate::kFirstLaunchKey);
        if (c.everLaunched)
            defaults.setBool(*c.everLaunched, AppDelegate::kEverLaunchedKey);
        if (c.firstLaunch)
            defaults.setBool(*c.firstLaunch, AppDelegate::kFirstLaunchKey);

        auto delegate = launch();

        const auto nav = delegate->nav();
        ASSERT_TRUE(nav);
        EXPECT_EQ(roleOf(nav->viewControllers().front()), c.root);
        EXPECT_EQ(nav->viewControllers().size(), 1u);
        // The first-launch flag expected after the launch is the preset value if there was one,
        // otherwise the opposite of everLaunched with unset taken as false. For example, the
        // second case presets false and expects false, and the first case presets neither and
        // expects !false, which is true.
        const bool expectedFirst = c.firstLaunch.value_or(!c.everLaunched.value_or(false));
        // Every case leaves the ever-launched flag true on disk.
        EXPECT_EQ(flagsOnDisk(), std::make_pair(true, expectedFirst));
        // directoryMade is true in exactly the cases where everLaunched was unset.
        EXPECT_EQ(fs::is_directory(AppDelegate::firstLaunchDirectory()), c.directoryMade);
    }
}

TEST_F(AppDelegateTest, TheSplashIsTheKeyWindowsRootAndHoldsTheStackWithACrossDissolve)
{
    auto delegate = launch();
    auto window = delegate->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(Application::shared().keyWindow(), window);
    // 768 by 1024 points, the same size ShellWidget shows.
    EXPECT_EQ(window->frame(), Rect::make(0, 0, 768, 1024));
    EXPECT_EQ(window->backgroundColor(), Color::whiteColor());
    auto splash = std::dynamic_pointer_cast<MarkedScreen>(window->rootViewController());
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->role, "splash");
    // The splash holds the navigation controller itself and presents it with a cross dissolve.
    EXPECT_EQ(splash->presented, delegate->nav());
    EXPECT_EQ(splash->style, ModalTransitionStyle::CrossDissolve);
}

TEST_F(AppDelegateTest, TheOutsideClientsAreReadyWhenTheLaunchReturns)
{
    // One override of the key must reach both the current user's info and the face analysis client
    // before the launch returns.
    Settings::shared().setOverride("face_key", "0123456789abcdef0123456789abcdef");
    launch();
    EXPECT_EQ(Util::getCurrentUserInfo()->faceAPIKey(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(FaceAnalysisClient::shared().apiKey(), "0123456789abcdef0123456789abcdef");
    const auto targets = SharingClient::shared().shareTargets();
    ASSERT_FALSE(targets.empty());
    // Only the two ends of the share target list are checked.
    EXPECT_EQ(targets.front(), ShareTarget::WeChatSession);
    EXPECT_EQ(targets.back(), ShareTarget::LinkedIn);
}

TEST_F(AppDelegateTest, TheDirectoryGoesUnderTheDataFolderNotTheCurrentDirectory)
{
    TempDir elsewhere;
    const fs::path before = fs::current_path();
    // The current directory is moved elsewhere during the launch and restored before the checks,
    // so a directory made from a relative path would turn up in the other folder.
    fs::current_path(elsewhere.path());
    launch();
    fs::current_path(before);
    EXPECT_TRUE(fs::is_directory(dataFolder / "com.plix"));
    EXPECT_FALSE(fs::exists(elsewhere / "com.plix"));
}

TEST_F(AppDelegateTest, ADirectoryThatCannotBeMadeChangesNothing)
{
    // A regular file under the directory's name makes creating the directory fail. The launch must
    // still pick the guide and write both flags true, and it must leave the file as it was.
    std::ofstream(dataFolder / "com.plix") << "a file in the directory's place";
    auto delegate = launch();
    EXPECT_EQ(roleOf(delegate->nav()->viewControllers().front()), "guide");
    EXPECT_EQ(flagsOnDisk(), std::make_pair(true, true));
    EXPECT_TRUE(fs::is_regular_file(dataFolder / "com.plix"));
}

TEST_F(AppDelegateTest, IncomingURLsAnswerWhatTheSharingClientAnswers)
{
    // These overrides give the two sharing services their app identifiers. URL schemes built from
    // those identifiers count as handled; a wrong identifier, another scheme, an empty string and
    // text that is no URL do not.
    Settings::shared().setOverride("sharing.wechat_app_id", "wx00aa11bb22cc33dd");
    Settings::shared().setOverride("sharing.facebook_app_key", "123456789012345");
    auto delegate = launch();
    const struct {
        const char* url;
        bool handled;
    } cases[] = {
        { "wx00aa11bb22cc33dd://oauth?code=1", true },
        { "fb123456789012345://authorize", true },
        { "fb999://authorize", false },
        { "http://www.elsewhere.example/", false },
        { "", false },
        { "no url at all", false },
    };
    Application& application = Application::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(delegate->handleOpenURL(application, c.url), c.handled);
        // Both entry points must give the same answer for each URL.
        EXPECT_EQ(delegate->openURL(application, c.url, "com.example.source", Json::object()), c.handled);
    }
    // The platform's incoming URL reaches the same handler.
    Application::shared().setDelegate(delegate);
    EXPECT_TRUE(application.openURL("wx00aa11bb22cc33dd://pay", "com.example.source"));
    EXPECT_FALSE(application.openURL("fb999://authorize"));
    Application::shared().setDelegate(nullptr);
}

}
