/*
 * Gives the process one Application, made on the first call to shared, whose launch and URL calls
 * just forward to the delegate when one is set.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Window.h"

Application& Application::shared()
{
    static Application application;
    return application;
}

bool Application::finishLaunching()
{
    return finishLaunching(Json::object());
}

bool Application::finishLaunching(const Json& options)
{
    // The copy keeps the delegate alive through the call even if it replaces itself meanwhile.
    auto delegate = m_delegate;
    return delegate ? delegate->didFinishLaunching(*this, options) : false;
}

bool Application::openURL(const std::string& url, const std::string& sourceApplication)
{
    auto delegate = m_delegate;
    return delegate ? delegate->openURL(*this, url, sourceApplication) : false;
}
