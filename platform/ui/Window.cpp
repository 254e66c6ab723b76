#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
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
        m_interceptor.reset();
        m_interceptors = interceptorsOnPath(view);
        m_shownCount = 0;
    } else {
        if (!m_touch)
            return;
        m_touch->update(phase, location, now);
    }

    // Our own references: a handler may end this touch or start the next one.
    const auto touch = m_touch;
    if (!m_interceptor && phase != TouchPhase::Cancelled)
        offerToInterceptors(touch);
    if (m_touch != touch)
        return;
    const std::shared_ptr<Responder> receiver = m_interceptor ? m_interceptor : m_touchView;
    if (phase != TouchPhase::Ended && phase != TouchPhase::Cancelled) {
        deliver(*receiver, touch, phase);
        return;
    }
    // Those still shown the touch learn after its last phase that it is over (when a responder
    // took it, the others learnt it then).
    const auto shown = stopShowingTouch();
    m_touch.reset();
    m_touchView.reset();
    m_interceptor.reset();
    if (phase == TouchPhase::Ended) {
        m_lastTapTime = now;
        m_lastTapLocation = location;
        m_lastTapCount = touch->tapCount();
    }
    deliver(*receiver, touch, phase);
    endInterception(*touch, shown, nullptr);
}

std::vector<std::weak_ptr<Responder>> Window::interceptorsOnPath(const std::shared_ptr<View>& view)
{
    std::vector<std::weak_ptr<Responder>> path;
    for (auto v = view; v; v = v->superview()) {
        for (const auto& recognizer : v->gestureRecognizers())
            path.push_back(recognizer);
        path.push_back(v);
    }
    return path;
}

bool Window::offerToInterceptors(const std::shared_ptr<Touch>& touch)
{
    for (std::size_t i = 0; i < m_interceptors.size(); ++i) {
        auto candidate = m_interceptors[i].lock();
        if (!candidate)
            continue;
        m_shownCount = std::max(m_shownCount, i + 1);
        const bool takes = candidate->shouldInterceptTouch(*touch);
        if (m_touch != touch)
            return false;
        if (takes) {
            handOver(touch, candidate);
            return true;
        }
    }
    return false;
}

void Window::handOver(const std::shared_ptr<Touch>& touch, const std::shared_ptr<Responder>& interceptor)
{
    m_interceptor = interceptor;
    touch->setInterceptor(interceptor);
    // The view the touch began on lets go of it, unless it is the taker or has not had it yet.
    const std::shared_ptr<Responder> view = m_touchView;
    if (touch->phase() != TouchPhase::Began && view != interceptor)
        deliver(*view, touch, TouchPhase::Cancelled);
    if (m_touch != touch)
        return;
    endInterception(*touch, stopShowingTouch(), interceptor);
}

std::vector<std::weak_ptr<Responder>> Window::stopShowingTouch()
{
    std::vector<std::weak_ptr<Responder>> shown(
        m_interceptors.begin(), m_interceptors.begin() + static_cast<std::ptrdiff_t>(m_shownCount));
    m_interceptors.clear();
    m_shownCount = 0;
    return shown;
}

void Window::endInterception(
    const Touch& touch, const std::vector<std::weak_ptr<Responder>>& shown, const std::shared_ptr<Responder>& except)
{
    for (const auto& weak : shown) {
        if (auto responder = weak.lock(); responder && responder != except)
            responder->touchInterceptionEnded(touch);
    }
}

void Window::deliver(Responder& responder, const std::shared_ptr<Touch>& touch, TouchPhase phase)
{
    const TouchSet touches{touch};
    switch (phase) {
    case TouchPhase::Began:
        responder.touchesBegan(touches);
        break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        responder.touchesMoved(touches);
        break;
    case TouchPhase::Ended:
        responder.touchesEnded(touches);
        break;
    case TouchPhase::Cancelled:
        responder.touchesCancelled(touches);
        break;
    }
}
