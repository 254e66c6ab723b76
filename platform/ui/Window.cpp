#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"

namespace {

// Taps closer than this in time and place count as one multiple tap.
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 20;

} // namespace

Window::Window(Rect frame) : View(frame)
{
}

std::shared_ptr<Window> Window::create(Rect frame)
{
    return std::make_shared<Window>(frame);
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    if (controller == m_rootViewController)
        return;
    auto old = m_rootViewController;
    if (old && m_visible)
        old->beginAppearanceTransition(false, false);
    if (old && old->isViewLoaded() && old->view()->superview().get() == this)
        old->view()->removeFromSuperview();
    if (old && m_visible)
        old->endAppearanceTransition();
    m_rootViewController = std::move(controller);
    if (!m_rootViewController)
        return;
    auto view = m_rootViewController->view();
    view->setFrame(bounds());
    if (m_visible)
        m_rootViewController->beginAppearanceTransition(true, false);
    insertSubview(view, 0);
    if (m_visible)
        m_rootViewController->endAppearanceTransition();
}

void Window::makeKeyAndVisible()
{
    auto self = sharedFromThis<Window>();
    Application::shared().setKeyWindow(self);
    setHidden(false);
    if (m_visible)
        return;
    m_visible = true;
    if (m_rootViewController) {
        m_rootViewController->beginAppearanceTransition(true, false);
        m_rootViewController->endAppearanceTransition();
    }
}

bool Window::isKeyWindow() const
{
    return Application::shared().keyWindow().get() == this;
}

void Window::addPresentationView(const std::shared_ptr<View>& view)
{
    std::erase_if(m_presentationViews, [this](const std::weak_ptr<View>& weak) {
        auto v = weak.lock();
        return !v || v->superview().get() != this;
    });
    std::shared_ptr<View> below;
    if (!m_presentationViews.empty())
        below = m_presentationViews.back().lock();
    else if (m_rootViewController && m_rootViewController->isViewLoaded()
        && m_rootViewController->view()->superview().get() == this)
        below = m_rootViewController->view();
    if (below)
        insertSubviewAbove(view, below);
    else
        insertSubview(view, 0);
    m_presentationViews.push_back(view);
}

void Window::tap(Point location)
{
    sendTouch(location, TouchPhase::Began);
    sendTouch(location, TouchPhase::Ended);
}

void Window::sendTouch(Point location, TouchPhase phase)
{
    auto self = sharedFromThis<Window>();
    const double now = RunLoop::main().now();
    layoutIfNeeded();
    if (phase == TouchPhase::Began) {
        if (m_touch)
            sendTouch(location, TouchPhase::Cancelled);
        auto view = hitTest(location);
        if (!view)
            return;
        const bool again = now - m_lastTapTime <= kMultiTapInterval
            && std::hypot(location.x - m_lastTapLocation.x, location.y - m_lastTapLocation.y) <= kMultiTapDistance;
        m_touch = std::make_shared<Touch>(self, view, location, now, again ? m_lastTapCount + 1 : 1);
        m_touchView = view;
        m_touchStart = location;
        m_dragOwner.reset();
        auto touch = m_touch;
        offerToScrollViews(touch, view);
        if (m_touch == touch)
            deliver(view, phase);
        return;
    }
    if (!m_touch)
        return;
    m_touch->update(phase, location, now);
    auto view = m_touchView;
    auto touch = m_touch;
    auto dragOwner = m_dragOwner;
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        m_touch.reset();
        m_touchView.reset();
        m_dragOwner.reset();
        if (phase == TouchPhase::Ended) {
            m_lastTapTime = now;
            m_lastTapLocation = location;
            m_lastTapCount = touch->tapCount();
        }
    }
    // A scroll view that took the touch has it alone; the view that began it was cancelled then.
    if (dragOwner) {
        offer(dragOwner, touch);
        return;
    }
    if (offerToScrollViews(touch, view))
        return;
    // Deliver with our own reference: the handler may start the next touch.
    const TouchSet touches{touch};
    switch (phase) {
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        view->touchesMoved(touches);
        break;
    case TouchPhase::Ended:
        view->touchesEnded(touches);
        break;
    case TouchPhase::Cancelled:
        view->touchesCancelled(touches);
        break;
    case TouchPhase::Began:
        break;
    }
    if (phase == TouchPhase::Ended)
        recogniseTap(view, m_touchStart, location);
}

void Window::recogniseTap(const std::shared_ptr<View>& view, Point start, Point end)
{
    if (std::hypot(end.x - start.x, end.y - start.y) > TapGestureRecognizer::kAllowedMovement)
        return;
    if (auto control = std::dynamic_pointer_cast<Control>(view); control && control->isEnabled())
        return;
    auto self = sharedFromThis<Window>();
    for (auto v = view; v; v = v->superview()) {
        if (v->window() != self || !v->pointInside(v->convertPointFromView(end, this)))
            continue;
        const auto recognizers = v->gestureRecognizers();
        for (const auto& recognizer : recognizers) {
            if (recognizer->isEnabled()) {
                recognizer->fire(self, end);
                return;
            }
        }
    }
}

void Window::deliver(const std::shared_ptr<View>& view, TouchPhase phase)
{
    const TouchSet touches{m_touch};
    view->touchesBegan(touches);
}

bool Window::offerToScrollViews(const std::shared_ptr<Touch>& touch, const std::shared_ptr<View>& view)
{
    // Innermost first, so that of nested scroll views along one axis the inner one scrolls; a drag
    // along an axis only an outer one scrolls passes through to that one.
    std::vector<std::shared_ptr<ScrollView>> scrollViews;
    for (auto v = view; v; v = v->superview()) {
        if (auto scrollView = std::dynamic_pointer_cast<ScrollView>(v))
            scrollViews.push_back(std::move(scrollView));
    }
    for (auto it = scrollViews.begin(); it != scrollViews.end(); ++it) {
        if (!offer(*it, touch))
            continue;
        if ((touch->phase() == TouchPhase::Moved || touch->phase() == TouchPhase::Stationary) && m_touch == touch) {
            m_dragOwner = *it;
            // The other scroll views that were following the touch let go of it (the touched
            // view itself was cancelled by the one that took it).
            for (const auto& other : scrollViews) {
                if (other != *it && other != view)
                    other->touchesCancelled({touch});
            }
        }
        return true;
    }
    return false;
}

bool Window::offer(const std::shared_ptr<ScrollView>& scrollView, const std::shared_ptr<Touch>& touch)
{
    return scrollView->offerTouch(touch);
}
