/*
 * Sets up the launch: a white window the size of the main screen, a navigation stack rooted at
 * TryOnEntryScreen, and then the outside clients.
 */
#include "shell/PlainRootDelegate.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "services/OutsideClientConfiguration.h"
#include "shell/TryOnEntryScreen.h"

bool PlainRootDelegate::didFinishLaunching(Application&, const Json&)
{
    m_window = Window::create(Screen::mainScreen().bounds());
    m_window->setBackgroundColor(Color::whiteColor());
    m_navigation = NavigationController::create(TryOnEntryScreen::create());
    m_window->setRootViewController(m_navigation);
    // The window becomes key and visible before the outside clients are configured; returning true
    // reports a finished launch.
    m_window->makeKeyAndVisible();
    // The share sheet offers the networks connected here.
    OutsideClientConfiguration::configure();
    return true;
}
