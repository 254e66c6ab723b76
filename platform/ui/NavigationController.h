#pragma once

#include <memory>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

// A stack of controllers with a navigation bar across the top. Only the top controller's view is
// in the navigation controller's view; the bar shows the top controller's navigation item, set
// at every change of the stack.
//
// Geometry: the bar is (0, 20, width, 44), under the 20-point status bar. On system 7.0 and later
// the top controller's view fills the whole view and runs under the bars; while the bar shows,
// the top inset of the controller's scroll view grows by 64 so its content starts below them
// (see ViewController::automaticallyAdjustsScrollViewInsets). Before 7.0 the view starts under
// the bar (at 64, or at 20 with the bar hidden).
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

    void loadView() override;

protected:
    [[nodiscard]] std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

private:
    // Swaps the shown top from `from` to the current top.
    void transition(const std::shared_ptr<ViewController>& from, bool forward, bool animated,
        std::vector<std::shared_ptr<ViewController>> leaving);
    void updateBar();
    // Gives `controller`'s scroll view the top inset the bars call for now, scrolled to the new
    // top if it was at its top.
    void adjustScrollViewInsets(ViewController& controller);

    std::vector<std::shared_ptr<ViewController>> m_stack;
    std::shared_ptr<NavigationBar> m_bar;
    bool m_barHidden = false;
};
