#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

class ScrollView;
class ViewController;

// The root of the view tree on screen. It holds the root controller's view, the views of
// presented controllers above it (each above the one before), and whatever else is added on top
// (alerts, overlays). Touches come in through sendTouch(), from the shell's mouse or from tests.
class Window : public View {
public:
    explicit Window(Rect frame = Screen::mainScreen().bounds());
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
    // Each phase is first offered to the scroll views from that view outwards (the view itself
    // included); the first one that takes the touch for a drag gets the rest of it alone, and the
    // view gets touchesCancelled instead.
    void sendTouch(Point location, TouchPhase phase);
    // Began and Ended at one point.
    void tap(Point location);
    [[nodiscard]] bool isTouchDown() const { return m_touch != nullptr; }

    // The presentation layer: puts a presented controller's view above the root view and the
    // views presented before it, below anything else on top.
    void addPresentationView(const std::shared_ptr<View>& view);

private:
    void deliver(const std::shared_ptr<View>& view, TouchPhase phase);
    // Offers the current phase to the scroll views around the touch's view; true once one has it.
    bool offerToScrollViews(const std::shared_ptr<Touch>& touch, const std::shared_ptr<View>& view);
    bool offer(const std::shared_ptr<ScrollView>& scrollView, const std::shared_ptr<Touch>& touch);
    void recogniseTap(const std::shared_ptr<View>& view, Point start, Point end);

    std::shared_ptr<ViewController> m_rootViewController;
    bool m_visible = false;
    std::vector<std::weak_ptr<View>> m_presentationViews;

    std::shared_ptr<Touch> m_touch;
    std::shared_ptr<View> m_touchView;
    // The scroll view that took the current touch for a drag.
    std::shared_ptr<ScrollView> m_dragOwner;
    Point m_touchStart;
    double m_lastTapTime = -1e9;
    Point m_lastTapLocation;
    int m_lastTapCount = 0;
};
