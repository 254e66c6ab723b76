#pragma once

#include <memory>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

// A stack of controllers with a navigation bar across the top. Only the top controller's view is
// in the navigation controller's view; the bar shows the top controller's navigation item, set
// at every change of the stack.
//
// Geometry: the status bar takes 20 points only when this view's top edge lies at the top of the
// screen (the window's root, a full-screen presentation; before the view reaches a window, the
// top of the tree it is in, or no tree at all); in a popover or a form sheet the bar starts at
// the box's top. The bar is (0, room,
// width, 44); from 7.0 its background reaches up over the status bar's room too. On system 7.0 and later the top controller's view fills the whole view and runs
// under the bars; while the bar shows, the top inset of the controller's scroll view grows by
// topBarsHeight() so its content starts below them (see
// ViewController::automaticallyAdjustsScrollViewInsets). Before 7.0 the view starts under the
// bars, at topBarsHeight(). Each layout pass of this view re-checks where it is.
class NavigationController : public ViewController {
public:
    static constexpr double kStatusBarHeight = 20;
    static constexpr double kBarHeight = 44;
    static constexpr double kTransitionDuration = 0.3;

    NavigationController();
    static std::shared_ptr<NavigationController> create(std::shared_ptr<ViewController> root = nullptr);

    [[nodiscard]] const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
    [[nodiscard]] std::shared_ptr<ViewController> topViewController() const;
    // The top controller, or what it presented.
    [[nodiscard]] std::shared_ptr<ViewController> visibleViewController() const;

    // A controller already in a stack is not pushed again.
    void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    // Returns the popped controller; the root stays.
    std::shared_ptr<ViewController> popViewController(bool animated);
    // Pops down to `controller` (which must be in the stack); returns the popped ones.
    std::vector<std::shared_ptr<ViewController>> popToViewController(const std::shared_ptr<ViewController>& controller,
        bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);

    [[nodiscard]] bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated);
    // The bar (loads the view). Its tint colour may be set; its hidden state follows
    // setNavigationBarHidden().
    [[nodiscard]] std::shared_ptr<NavigationBar> navigationBar();

    // Where the top controller's view goes, in this controller's view.
    [[nodiscard]] Rect contentFrame();
    // The status bar's room where this view is now, plus the bar's height while it shows.
    [[nodiscard]] double topBarsHeight();

    void loadView() override;

protected:
    [[nodiscard]] std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

private:
    // Swaps the shown top from `from` to the current top.
    void transition(const std::shared_ptr<ViewController>& from, bool forward, bool animated,
        std::vector<std::shared_ptr<ViewController>> leaving);
    void updateBar();
    // 20 while this view's top edge is at the top of its window (or of the tree it is in before
    // it reaches a window), else 0.
    [[nodiscard]] double statusBarRoom();
    // Puts the bar under the status bar's room for where the view is now.
    void placeBar();
    // The layout pass: when the room changed since the bar was placed, moves the bar and the top
    // controller's view and inset to match.
    void layoutForPosition();
    // Gives `controller`'s scroll view the top inset the bars call for now, scrolled to the new
    // top if it was at its top.
    void adjustScrollViewInsets(ViewController& controller);

    std::vector<std::shared_ptr<ViewController>> m_stack;
    std::shared_ptr<NavigationBar> m_bar;
    bool m_barHidden = false;
    // The room the bar and the top's frame were last placed for.
    double m_placedStatusBarRoom = kStatusBarHeight;
};
