/*
 * Runs the launch and answers incoming URLs. The launch makes the window, sets the launch flags on
 * the very first run, and picks the guide or the home screen as the root of a new navigation
 * stack. It then puts the splash, which is handed that stack, at the window's root and configures
 * the outside clients. Each URL entry point parses the text and passes it to the shared sharing
 * client, with this delegate, returning that client's answer.
 */
#include "app/AppDelegate.h"

#include <system_error>

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "services/OutsideClientConfiguration.h"

AppDelegate::AppDelegate() : AppDelegate(LaunchScreens::standard()) { }

AppDelegate::AppDelegate(LaunchScreens screens) : m_screens(std::move(screens)) { }

std::filesystem::path AppDelegate::firstLaunchDirectory()
{
    // For a store at <data>/UserDefaults.sqlite, this gives <data>/kFirstLaunchDirectory.
    return UserDefaults::standard().path().parent_path() / kFirstLaunchDirectory;
}

bool AppDelegate::didFinishLaunching(Application&, const Json&)
{
    m_window = Window::create(Screen::mainScreen().bounds());
    m_window->setBackgroundColor(Color::whiteColor());

    UserDefaults& defaults = UserDefaults::standard();
    // everLaunched is set only here, so this runs once per data folder. It must come before
    // firstLaunch is read, or the very first launch would show the home screen.
    if (!defaults.boolForKey(kEverLaunchedKey))
        markFirstLaunch();

    // "firstLaunch" alone decides the root: it stays set until the guide's last button clears it.
    auto root = defaults.boolForKey(kFirstLaunchKey) ? m_screens.makeGuide() : m_screens.makeHome();
    // m_nav keeps the stack, and the splash is handed the same pointer.
    m_nav = NavigationController::create(std::move(root));

    m_window->setRootViewController(m_screens.makeSplash(m_nav, ModalTransitionStyle::CrossDissolve));
    m_window->makeKeyAndVisible();

    // Before the launch returns, so both clients are ready before the splash's timer can fire.
    OutsideClientConfiguration::configure();
    return true;
}

void AppDelegate::markFirstLaunch()
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setBool(true, kEverLaunchedKey);
    defaults.setBool(true, kFirstLaunchKey);
    // A failed write is only logged and the launch goes on.
    if (!defaults.synchronize())
        Log::write("AppDelegate: the launch flags could not be written to the disk yet");
    // Nothing uses the directory; a failure changes nothing but is worth a line.
    std::error_code error;
    // The error_code form keeps a failure from throwing out of the launch. A directory that
    // already exists is no error.
    std::filesystem::create_directories(firstLaunchDirectory(), error);
    if (error)
        Log::write("AppDelegate: could not create " + firstLaunchDirectory().string() + ": " + error.message());
}

bool AppDelegate::openURL(Application& application, const std::string& url, const std::string& sourceApplication)
{
    // This call carries no annotation, so an empty JSON object is passed in its place.
    return openURL(application, url, sourceApplication, Json::object());
}

bool AppDelegate::handleOpenURL(Application&, const std::string& url)
{
    const auto parsed = URL::fromString(url);
    // The && stops at a text that does not parse, which answers false without reaching the sharing
    // client.
    return parsed && SharingClient::shared().handleOpenURL(*parsed, this);
}

bool AppDelegate::openURL(Application&, const std::string& url, const std::string& sourceApplication,
    const Json& annotation)
{
    const auto parsed = URL::fromString(url);
    return parsed && SharingClient::shared().handleOpenURL(*parsed, sourceApplication, annotation, this);
}
