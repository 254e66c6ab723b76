#pragma once

#include <memory>

#include "platform/ui/Application.h"

class NavigationController;
class Window;

// The start-up used until the application's own delegate takes its place: it sets up the outside
// clients and opens one window on a navigation stack whose root leads into the try-on screen
// (TryOnEntryScreen).
class PlainRootDelegate : public ApplicationDelegate {
public:
    bool didFinishLaunching(Application& application, const Json& options) override;

    [[nodiscard]] std::shared_ptr<Window> window() const { return m_window; }
    [[nodiscard]] std::shared_ptr<NavigationController> navigation() const { return m_navigation; }

private:
    // The application refers to its key window weakly; the delegate keeps it and the stack.
    std::shared_ptr<Window> m_window;
    std::shared_ptr<NavigationController> m_navigation;
};
