#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

class ImageContext;
class ViewController;

// The root of the view tree on screen. It holds the root controller's view, the views of
// presented controllers above it (each above the one before), and whatever else is added on top
// (alerts, overlays). Touches come in through sendTouch(), from the shell's mouse or from tests.
class Window : public View {
public:
    explicit Window(Rect frame = Screen::mainScreen().bounds());
    ~Window() override;
    static std::shared_ptr<Window> create(Rect frame = Screen::mainScreen().bounds());

    [[nodiscard]] std::shared_ptr<ViewController> rootViewController() const { return m_rootViewController; }
    // Puts the controller's view into the window at the window's bounds, at the back.
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // Makes this the application's key window and shows it; the root controller appears.
    void makeKeyAndVisible();
    [[nodiscard]] bool isKeyWindow() const;
    [[nodiscard]] bool isVisible() const { return m_visible; }

    // One finger at `location` (window coordinates). Began hit-tests and remembers the view; the
    // later phases go to that view, wherever the finger is. A Began while a touch is down
    // cancels the old touch first. Lays the tree out first, so it hit-tests what would be drawn.
    // Until a responder on the touch's path intercepts it (see Responder), each phase but a
    // cancel is first shown to them, front-most first; the taker then gets the rest alone.
    void sendTouch(Point location, TouchPhase phase);
    // Began and Ended at one point.
    void tap(Point location);
    [[nodiscard]] bool isTouchDown() const { return m_touch != nullptr; }

    // The presentation layer: puts a presented controller's view above the root view and the
    // views presented before it, below anything else on top.
    void addPresentationView(const std::shared_ptr<View>& view);

    // Marks a rectangle (window points) to be drawn again by the next renderFrame(); the views
    // report where they changed.
    void addDamage(const Rect& rect);
    // Brings the picture the window keeps between frames up to date at `scale`: all of it on the
    // first call and after a change of scale or size, afterwards only what was damaged since.
    // Returns the rectangles drawn again, in whole device pixels (none: nothing changed).
    std::vector<Rect> renderFrame(double scale);
    // The kept picture as the last renderFrame() left it; null before the first.
    [[nodiscard]] const ImageContext* frameContext() const { return m_frame.get(); }

private:
    // The damage as whole device pixels inside the frame, few rectangles.
    [[nodiscard]] std::vector<Rect> damagedPixels(double scale) const;

    // Each view from `view` up to the window, its gesture recognisers before it.
    static std::vector<std::weak_ptr<Responder>> interceptorsOnPath(const std::shared_ptr<View>& view);
    // Shows the touch's current phase to its path until a responder takes it; true once one has.
    bool offerToInterceptors(const std::shared_ptr<Touch>& touch);
    // Gives the touch to `interceptor`: the touched view is cancelled, the others let go of it.
    void handOver(const std::shared_ptr<Touch>& touch, const std::shared_ptr<Responder>& interceptor);
    // The responders shown the current touch so far; from now on nobody is shown it.
    std::vector<std::weak_ptr<Responder>> stopShowingTouch();
    // Tells the responders that were shown the touch, but for `except`, that they will not see
    // it again.
    static void endInterception(const Touch& touch, const std::vector<std::weak_ptr<Responder>>& shown,
        const std::shared_ptr<Responder>& except);
    static void deliver(Responder& responder, const std::shared_ptr<Touch>& touch, TouchPhase phase);

    std::unique_ptr<ImageContext> m_frame;
    std::vector<Rect> m_damage;
    bool m_damagedAll = true;

    std::shared_ptr<ViewController> m_rootViewController;
    bool m_visible = false;
    std::vector<std::weak_ptr<View>> m_presentationViews;

    std::shared_ptr<Touch> m_touch;
    std::shared_ptr<View> m_touchView;
    // Who may intercept the current touch, front-most first; the first m_shownCount have been
    // shown it.
    std::vector<std::weak_ptr<Responder>> m_interceptors;
    std::size_t m_shownCount = 0;
    std::shared_ptr<Responder> m_interceptor;
    double m_lastTapTime = -1e9;
    Point m_lastTapLocation;
    int m_lastTapCount = 0;
};
