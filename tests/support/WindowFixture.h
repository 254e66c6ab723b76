#pragma once

#include <memory>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/support/ManualClockFixture.h"

// A white key window of the screen's size on a hand-driven clock.
class WindowFixture : public ManualClockFixture {
protected:
    void SetUp() override
    {
        ManualClockFixture::SetUp();
        window = Window::create();
        window->setBackgroundColor(Color::whiteColor());
        prepareWindow();
        window->makeKeyAndVisible();
    }

    // Runs before the window becomes key and visible, e.g. to give it a root view controller.
    virtual void prepareWindow() { }

    // Taps the middle of `view`.
    void tapOn(const View& view) const { window->tap(view.convertPointToView(view.bounds().center(), nullptr)); }

    std::shared_ptr<Window> window;
};
