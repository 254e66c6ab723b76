#pragma once

#include <memory>
#include <string>

#include "platform/foundation/JsonFwd.h"

class Application;
class Window;

enum class InterfaceOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

// The application's side of the start-up and of incoming URLs.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching(Application& application, const Json& options) { return true; }
    // An incoming URL; the answer says whether it was handled.
    virtual bool openURL(Application& application, const std::string& url, const std::string& sourceApplication)
    {
        return false;
    }
};

// The running application: its delegate, its key window and the status bar.
class Application {
public:
    static Application& shared();

    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }
    [[nodiscard]] std::shared_ptr<ApplicationDelegate> delegate() const { return m_delegate; }

    // Tells the delegate that launching is done, with no options or the given ones; returns its
    // answer (false without a delegate).
    bool finishLaunching();
    bool finishLaunching(const Json& options);
    // Hands an incoming URL to the delegate; false without a delegate.
    bool openURL(const std::string& url, const std::string& sourceApplication = {});

    // The window that last called makeKeyAndVisible().
    [[nodiscard]] std::shared_ptr<Window> keyWindow() const { return m_keyWindow.lock(); }
    void setKeyWindow(const std::shared_ptr<Window>& window) { m_keyWindow = window; }

    [[nodiscard]] InterfaceOrientation statusBarOrientation() const { return m_orientation; }
    void setStatusBarOrientation(InterfaceOrientation orientation, bool animated = false)
    {
        m_orientation = orientation;
    }

private:
    Application() = default;
    std::shared_ptr<ApplicationDelegate> m_delegate;
    std::weak_ptr<Window> m_keyWindow;
    InterfaceOrientation m_orientation = InterfaceOrientation::Portrait;
};
