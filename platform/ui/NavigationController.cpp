/*
 * Keeps a stack of child controllers whose top view sits in a container view below a navigation
 * bar. Each stack change updates m_stack first, then calls transition. transition loads and
 * inserts the new top's view, runs the appearance calls, refreshes the bar and the scroll insets,
 * and finally removes the old view and detaches leaving controllers, either at once or when the
 * slide ends. placeBar records the status-bar room it used, so the container's layout handler
 * redoes work only when that room changes.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/ui/NavigationContainerView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

NavigationController::NavigationController() = default;

std::shared_ptr<NavigationController> NavigationController::create(std::shared_ptr<ViewController> root)
{
    auto navigation = std::make_shared<NavigationController>();
    if (root)
        navigation->setViewControllers({std::move(root)}, false);
    return navigation;
}

std::shared_ptr<ViewController> NavigationController::topViewController() const
{
    return m_stack.empty() ? nullptr : m_stack.back();
}

// Follows the chain of presentations from the top, so a top that presented a sheet which presented
// another returns the last one.
std::shared_ptr<ViewController> NavigationController::visibleViewController() const
{
    auto top = topViewController();
    if (!top)
        return nullptr;
    while (auto presented = top->presentedViewController())
        top = presented;
    return top;
}

// Only the top controller is reported as an appearance child; the rest of the stack has no view on
// screen.
std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const
{
    auto top = topViewController();
    if (top)
        return {top};
    return {};
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar()
{
    // Called for its side effect: loading the view creates m_bar, which would otherwise still be
    // null.
    view();
    return m_bar;
}

// Example before 7.0: a bounds height of 480 at the window top with the bar shown gives top 64, so
// the frame starts at y 64 with height 416. The height clamps at 0 for a box shorter than the
// bars.
Rect NavigationController::contentFrame()
{
    const Rect area = view()->bounds();
    if (Screen::mainScreen().isSevenOrLater())
        return area;
    const double top = topBarsHeight();
    return Rect::make(area.origin.x, area.origin.y + top, area.size.width, std::max(0.0, area.size.height - top));
}

// Before loading, the room defaults to the status bar's. After that, the top-left corner is
// converted with a null target, and only a corner at or above y 0 there gets room.
double NavigationController::statusBarRoom()
{
    if (!isViewLoaded())
        return kStatusBarHeight;
    // The root of the tree stands for the window: a sheet's box is placed before the sheet
    // enters the window, and its controllers ask for the room while they appear.
    auto container = view();
    const Point topLeft = container->convertPointToView(container->bounds().origin, nullptr);
    return topLeft.y <= 0 ? kStatusBarHeight : 0;
}

double NavigationController::topBarsHeight()
{
    // Example: at the window top with the bar shown this gives 20 + 44 = 64; in a popover with the
    // bar hidden it gives 0.
    return statusBarRoom() + (m_barHidden ? 0 : kBarHeight);
}

// The bar's y becomes the room, 20 or 0, and its frame is set only when that differs.
// setBackgroundExtension also returns early on an unchanged value.
void NavigationController::placeBar()
{
    if (!m_bar)
        return;
    m_placedStatusBarRoom = statusBarRoom();
    // From 7.0 the bar's background runs up under the status bar, as one piece with the bar.
    m_bar->setBackgroundExtension(Screen::mainScreen().isSevenOrLater() ? m_placedStatusBarRoom : 0);
    Rect frame = m_bar->frame();
    if (frame.origin.y != m_placedStatusBarRoom) {
        frame.origin.y = m_placedStatusBarRoom;
        m_bar->setFrame(frame);
    }
}

// Runs on every layout pass of the container. It returns at once unless the view now sits where
// the room differs, for example after moving from the window top into a popover. Only a top view
// that is in this container is touched; before 7.0 it is re-framed because contentFrame depends on
// the room.
void NavigationController::layoutForPosition()
{
    if (statusBarRoom() == m_placedStatusBarRoom)
        return;
    placeBar();
    if (auto top = topViewController(); top && top->isViewLoaded() && top->view()->superview() == view()) {
        if (!Screen::mainScreen().isSevenOrLater())
            top->view()->setFrame(contentFrame());
        adjustScrollViewInsets(*top);
    }
}

// The layout handler captures this controller weakly because the controller owns the container.
void NavigationController::loadView()
{
    auto container = NavigationContainerView::create(Screen::mainScreen().bounds());
    container->setBackgroundColor(Color::whiteColor());
    container->setLayoutHandler([weakSelf = weakFromThis<NavigationController>()] {
        if (auto self = weakSelf.lock())
            self->layoutForPosition();
    });
    m_bar = NavigationBar::create(Rect::make(0, kStatusBarHeight, container->bounds().size.width, kBarHeight));
    m_bar->setAutoresizingMask(Autoresizing::FlexibleWidth);
    m_bar->setHidden(m_barHidden);
    container->addSubview(m_bar);
    // This runs before setView, so statusBarRoom still reports 20 here; the first layout pass
    // moves the bar if the view lands elsewhere.
    placeBar();
    setView(container);
    // The top's view is framed after setView because contentFrame reads this controller's view.
    if (auto top = topViewController()) {
        auto topView = top->view();
        topView->setFrame(contentFrame());
        topView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        container->insertSubviewBelow(topView, m_bar);
        adjustScrollViewInsets(*top);
    }
    updateBar();
}

// The scroll view is looked for only as the controller's root view or that view's first subview.
// m_adjustedTopInset records how much inset this controller added, so changes apply as a
// difference and the scroll view's own inset is kept. Example: an inset of 10 of its own with
// wanted 64 becomes 74; hiding the bar later brings it back to 10.
void NavigationController::adjustScrollViewInsets(ViewController& controller)
{
    auto root = controller.view();
    auto scrollView = std::dynamic_pointer_cast<ScrollView>(root);
    if (!scrollView && root && !root->subviews().empty())
        scrollView = std::dynamic_pointer_cast<ScrollView>(root->subviews().front());
    if (controller.m_adjustedScrollView.lock() != scrollView) {
        // A new scroll view: nothing of its inset is ours yet.
        controller.m_adjustedScrollView = scrollView;
        controller.m_adjustedTopInset = 0;
    }
    if (!scrollView)
        return;
    const bool underBars = Screen::mainScreen().isSevenOrLater() && !m_barHidden;
    const double wanted = controller.automaticallyAdjustsScrollViewInsets() && underBars ? topBarsHeight() : 0;
    if (wanted == controller.m_adjustedTopInset)
        return;
    EdgeInsets inset = scrollView->contentInset();
    const Point offset = scrollView->contentOffset();
    // A scroll view resting at its top, such as offset -10 with inset 10, moves to the new top at
    // -74 so its content starts below the bars. One scrolled further down keeps its offset.
    const bool atTop = offset.y <= -inset.top;
    inset.top += wanted - controller.m_adjustedTopInset;
    controller.m_adjustedTopInset = wanted;
    scrollView->setContentInset(inset);
    if (atTop)
        scrollView->setContentOffset({ offset.x, -inset.top }, false);
}

// The bar shows the top's navigation item, or none when the stack is empty; it follows later edits
// to that item by itself.
void NavigationController::updateBar()
{
    if (!m_bar)
        return;
    m_bar->setHidden(m_barHidden);
    auto top = topViewController();
    m_bar->setTopItem(top ? top->navigationItem() : nullptr);
}

// Before the view loads, only the flag changes, and loadView reads it later.
void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    if (hidden == m_barHidden)
        return;
    m_barHidden = hidden;
    if (!isViewLoaded())
        return;
    // The top view is re-framed because both the pre-7.0 content frame and the 7.0 inset depend on
    // whether the bar shows.
    placeBar();
    updateBar();
    if (auto top = topViewController(); top && top->isViewLoaded() && top->view()->superview() == view()) {
        top->view()->setFrame(contentFrame());
        adjustScrollViewInsets(*top);
    }
}

// Null entries are dropped. Controllers in the old stack but not the new one are gathered as
// leaving, and every new entry is added as a child. When the top changes, transition runs as a
// forward move and detaches the leaving ones; otherwise they are detached straight away.
void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated)
{
    std::erase_if(controllers, [](const auto& c) { return c == nullptr; });
    auto from = topViewController();
    std::vector<std::shared_ptr<ViewController>> leaving;
    for (const auto& old : m_stack)
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end())
            leaving.push_back(old);
    for (const auto& controller : controllers)
        addChildViewController(controller);
    m_stack = std::move(controllers);
    if (from != topViewController())
        transition(from, true, animated, std::move(leaving));
    else
        for (const auto& old : leaving)
            old->removeFromParentViewController();
}

// Ignores null, a controller already in this stack, and one that has a different parent.
void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated)
{
    if (!controller || std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end())
        return;
    if (auto parent = controller->parentViewController(); parent && parent.get() != this)
        return;
    auto from = topViewController();
    addChildViewController(controller);
    m_stack.push_back(controller);
    transition(from, true, animated, {});
}

// The popped controller is passed as leaving, so it is detached once the transition finishes. With
// fewer than two controllers nothing happens and null is returned.
std::shared_ptr<ViewController> NavigationController::popViewController(bool animated)
{
    if (m_stack.size() < 2)
        return nullptr;
    auto popped = m_stack.back();
    m_stack.pop_back();
    transition(popped, false, animated, {popped});
    return popped;
}

// Returns empty when the controller is not in the stack or is already on top. Example: popping
// stack A B C D to B returns C and D, transitions from D and detaches both.
std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, bool animated)
{
    auto it = std::find(m_stack.begin(), m_stack.end(), controller);
    if (it == m_stack.end() || it + 1 == m_stack.end())
        return {};
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, m_stack.end());
    auto from = m_stack.back();
    m_stack.erase(it + 1, m_stack.end());
    transition(from, false, animated, popped);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated)
{
    if (m_stack.empty())
        return {};
    return popToViewController(m_stack.front(), animated);
}

// removeLeaving captures self strongly so this controller lives until a completion runs. It
// detaches only leaving controllers that are still outside the stack and still children here, so
// one pushed again before the slide ends is kept.
void NavigationController::transition(const std::shared_ptr<ViewController>& from, bool forward, bool animated,
    std::vector<std::shared_ptr<ViewController>> leaving)
{
    auto to = topViewController();
    auto self = sharedFromThis<NavigationController>();
    auto removeLeaving = [self, leaving] {
        for (const auto& old : leaving)
            if (std::find(self->m_stack.begin(), self->m_stack.end(), old) == self->m_stack.end()
                && old->parentViewController() == self)
                old->removeFromParentViewController();
    };
    if (!isViewLoaded()) {
        // Nothing on screen yet: the top's view goes in when ours loads.
        removeLeaving();
        return;
    }
    auto container = view();
    const bool onScreen = isOnScreen();
    placeBar();
    const Rect content = contentFrame();
    // Animating needs the view on screen and controllers on both sides; otherwise finish runs at
    // once.
    animated = animated && onScreen && from && to;

    // The new top's view loads before anything disappears.
    if (to)
        to->view();
    if (onScreen && from)
        from->beginAppearanceTransition(false, animated);
    if (to) {
        auto toView = to->view();
        toView->setFrame(content);
        toView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        if (onScreen)
            to->beginAppearanceTransition(true, animated);
        container->insertSubviewBelow(toView, m_bar);
    }
    updateBar();
    // After viewWillAppear, which may have shown or hidden the bar.
    if (to)
        adjustScrollViewInsets(*to);

    // Removes the old top's view only if it is no longer on top and still in this view, then
    // resets its frame to undo the slide offset. The appearance transitions end after that swap,
    // and leaving controllers are detached last.
    auto finish = [self, from, to, onScreen, content, removeLeaving](bool) {
        if (from && from != self->topViewController() && from->isViewLoaded()
            && from->view()->superview() == self->view()) {
            from->view()->removeFromSuperview();
            from->view()->setFrame(content);
        }
        if (onScreen && from)
            from->endAppearanceTransition();
        if (onScreen && to)
            to->endAppearanceTransition();
        removeLeaving();
    };
    if (!animated) {
        finish(true);
        return;
    }
    // Forward: the new view slides in from the right over the old one; back: the old one slides
    // out to the right over the new one.
    auto toView = to->view();
    auto fromView = from->view();
    const double width = content.size.width;
    if (forward) {
        toView->setFrame(content.offsetBy(width, 0));
        View::animate(kTransitionDuration, [&] {
            toView->setFrame(content);
            fromView->setFrame(content.offsetBy(-width / 3, 0));
        }, finish);
    } else {
        container->insertSubviewAbove(fromView, toView);
        toView->setFrame(content.offsetBy(-width / 3, 0));
        View::animate(kTransitionDuration, [&] {
            toView->setFrame(content);
            fromView->setFrame(content.offsetBy(width, 0));
        }, finish);
    }
}
