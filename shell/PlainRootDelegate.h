#pragma once

#include <memory>

#include "platform/ui/Application.h"

class Window;

// The start-up used until the application's own delegate takes its place: one window whose root
// screen shows the application's name and a button.
class PlainRootDelegate : public ApplicationDelegate {
public:
    static constexpr const char* kTitle = "汀溪眼镜";

    bool didFinishLaunching(Application& application, const Json& options) override;

    [[nodiscard]] std::shared_ptr<Window> window() const { return m_window; }

private:
    // The application refers to its key window weakly; the delegate keeps it.
    std::shared_ptr<Window> m_window;
};
