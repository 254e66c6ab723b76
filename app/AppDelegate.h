#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/LaunchScreens.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/packages/SharingClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/Responder.h"

class NavigationController;
class URL;
class Window;

// The application's side of the launch and of incoming URLs. The launch builds the one window and
// the navigation stack, picks the guide or the home screen as the stack's root from the launch
// flags, makes the splash (which presents the stack) the window's root and configures the outside
// clients. Incoming URLs go to the sharing client; its yes/no answer goes back unchanged.
class AppDelegate : public Responder, public ApplicationDelegate, public WeChatReceiver {
public:
    static constexpr const char* kEverLaunchedKey = "everLaunched";
    static constexpr const char* kFirstLaunchKey = "firstLaunch";
    // Made once, on the very first launch, inside the application's data folder.
    static constexpr const char* kFirstLaunchDirectory = "com.plix";

    AppDelegate();
    explicit AppDelegate(LaunchScreens screens);

    // Runs the launch sequence; the options are not read. Always true.
    bool didFinishLaunching(Application& application, const Json& options) override;

    // The platform's one incoming-URL call, answered by the handler for the form with a source.
    bool openURL(Application& application, const std::string& url, const std::string& sourceApplication) override;
    // The two forms of incoming URL; each answers the sharing client's yes or no. A text that is no
    // URL answers no.
    bool handleOpenURL(Application& application, const std::string& url);
    bool openURL(Application& application, const std::string& url, const std::string& sourceApplication,
        const Json& annotation);

    void applicationWillResignActive(Application&) { }
    void applicationDidEnterBackground(Application&) { }
    void applicationWillEnterForeground(Application&) { }
    void initTab() { }

    [[nodiscard]] std::shared_ptr<Window> window() const { return m_window; }
    void setWindow(std::shared_ptr<Window> window) { m_window = std::move(window); }
    [[nodiscard]] std::shared_ptr<NavigationController> nav() const { return m_nav; }
    void setNav(std::shared_ptr<NavigationController> nav) { m_nav = std::move(nav); }

    // Where the first launch makes its directory: the data folder that also holds the defaults store.
    [[nodiscard]] static std::filesystem::path firstLaunchDirectory();

private:
    void markFirstLaunch();

    LaunchScreens m_screens;
    std::shared_ptr<Window> m_window;
    std::shared_ptr<NavigationController> m_nav;
};
