#pragma once

#include <memory>

#include "platform/packages/WebEnginePage.h"

// Qt's browser engine, set up for a desktop without a graphics processor: pages are drawn and
// composed in software, so the window that shows them stays a plain raster window (no black frame
// while it would switch to GPU composition, no GPU errors on a machine that has none), and the
// engine keeps its start-up report to itself.
class QtWebEngine : public WebEngine {
public:
    QtWebEngine();

    void startProfile() override;
    [[nodiscard]] std::unique_ptr<WebEnginePage> makePage() override;
    // Drops the spare page; the engine ends with the application object and wants no page left.
    void dropSpare() { m_spare.reset(); }

private:
    bool m_started = false;
    // A page made while the engine starts, handed to the first web view: making the first page's
    // widget and its scene is most of what a first page costs beyond a later one.
    std::unique_ptr<WebEnginePage> m_spare;
};
