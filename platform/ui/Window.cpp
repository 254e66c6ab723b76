/*
 * Keeps the root of the on-screen view tree and routes its input and drawing. The root
 * controller's view sits at the back, with presented views stacked above it in the order they were
 * added. A touch begins with a hit test and remembers the view it landed on. Each phase is offered
 * to the gesture recognisers and views on that view's path until one intercepts it, and the taker
 * then gets the remaining phases alone. Views report damage with addDamage(), and renderFrame()
 * turns that damage into whole-pixel rectangles that are redrawn into a picture kept between
 * frames.
 */
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"

namespace {

// Beyond this many damaged rectangles a frame redraws their bounding box instead.
constexpr std::size_t kMaxDamageRects = 16;

// Taps closer than this in time and place count as one multiple tap.
constexpr double kMultiTapInterval = 0.35;
// The distance is measured in window coordinates, from where the last tap ended.
constexpr double kMultiTapDistance = 20;

} // namespace

Window::Window(Rect frame) : View(frame)
{
}

Window::~Window() = default;

// A Window must be owned by a shared_ptr, because makeKeyAndVisible() and sendTouch() call
// sharedFromThis.
std::shared_ptr<Window> Window::create(Rect frame)
{
    return std::make_shared<Window>(frame);
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    // Setting the same controller again does nothing, so it gets no second appearance transition.
    if (controller == m_rootViewController)
        return;
    auto old = m_rootViewController;
    if (old && m_visible)
        old->beginAppearanceTransition(false, false);
    // The old view is removed only if it is still a direct subview of this window.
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
    // Index 0 puts the root view behind presentation views and anything else already added.
    insertSubview(view, 0);
    if (m_visible)
        m_rootViewController->endAppearanceTransition();
}

void Window::makeKeyAndVisible()
{
    auto self = sharedFromThis<Window>();
    // The key window is set on every call, but the appearance transition below runs only the first
    // time the window becomes visible.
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
    // Drops entries whose view is gone or has been moved out of this window, so the view taken
    // below is one that is actually still here.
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
    // The new view goes above the latest presentation view, or above the root view if there is
    // none, or at the back if neither is present.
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
    // Layout runs before the hit test, so the touch lands on the views as they would be drawn.
    layoutIfNeeded();
    if (phase == TouchPhase::Began) {
        if (m_touch)
            sendTouch(location, TouchPhase::Cancelled);
        auto view = hitTest(location);
        if (!view)
            return;
        // For example, with a last tap at t=1.0 at (100,100), a Began at t=1.2 at (110,105) is
        // about 11.2 away and 0.2 later, so its tap count is the last count plus one. The initial
        // m_lastTapTime of -1e9 makes the very first tap count 1.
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
    // Until a responder has taken the touch, every non-cancel phase is offered to the path again,
    // starting from the front.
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
    // The state is cleared before the final delivery, so a handler sees isTouchDown() as false and
    // can start a new touch.
    m_touch.reset();
    m_touchView.reset();
    m_interceptor.reset();
    if (phase == TouchPhase::Ended) {
        // Only a touch that ends, not one that is cancelled, counts towards multiple taps.
        m_lastTapTime = now;
        m_lastTapLocation = location;
        m_lastTapCount = touch->tapCount();
    }
    deliver(*receiver, touch, phase);
    // If a responder took the touch earlier, stopShowingTouch() had already emptied the list, so
    // shown is empty here.
    endInterception(*touch, shown, nullptr);
}

std::vector<std::weak_ptr<Responder>> Window::interceptorsOnPath(const std::shared_ptr<View>& view)
{
    std::vector<std::weak_ptr<Responder>> path;
    // The order is front-most first: each view's recognisers come before the view itself, and the
    // hit view comes before its ancestors.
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
        // Every index up to this one counts as shown, including expired entries that were skipped.
        m_shownCount = std::max(m_shownCount, i + 1);
        const bool takes = candidate->shouldInterceptTouch(*touch);
        // A handler may have ended this touch or started a new one, and then nothing more is
        // offered.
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
    // During Began the touched view has not received the touch yet, so it has nothing to cancel.
    if (touch->phase() != TouchPhase::Began && view != interceptor)
        deliver(*view, touch, TouchPhase::Cancelled);
    // The cancel handler may have replaced the touch, and then there is nothing left to end.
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
    // Stationary phases are delivered as moves.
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

void Window::addDamage(const Rect& rect)
{
    // Nothing is stored while a full redraw is pending. A rectangle that is already covered by a
    // stored one is skipped, but stored rectangles inside the new one are kept.
    if (m_damagedAll || rect.isEmpty())
        return;
    for (Rect& known : m_damage) {
        if (known.intersection(rect) == rect)
            return;
    }
    m_damage.push_back(rect);
    // On the 17th rectangle, all of them collapse into their single bounding box.
    if (m_damage.size() > kMaxDamageRects) {
        Rect all = m_damage.front();
        for (const Rect& r : m_damage)
            all = all.unionWith(r);
        m_damage.assign(1, all);
    }
}

std::vector<Rect> Window::damagedPixels(double scale) const
{
    const Rect frame = Rect::make(0, 0, m_frame->pixelWidth(), m_frame->pixelHeight());
    if (m_damagedAll)
        return {frame};
    // This reads only, despite the const_cast.
    const std::vector<Rect> turned = Renderer::turnedSubtreeBoxes(const_cast<Window&>(*this), scale);
    std::vector<Rect> pixels;
    for (const Rect& r : m_damage) {
        // Outwards to whole pixels, and one more for antialiased edges.
        const double x0 = std::floor(r.minX() * scale) - 1;
        const double y0 = std::floor(r.minY() * scale) - 1;
        const double x1 = std::ceil(r.maxX() * scale) + 1;
        const double y1 = std::ceil(r.maxY() * scale) + 1;
        // The rectangle is clipped to the picture, and one lying wholly outside it is skipped.
        Rect inside = Rect::make(x0, y0, x1 - x0, y1 - y0).intersection(frame);
        if (inside.isEmpty())
            continue;
        inside = Renderer::takingTurnedWhole(inside, turned, frame);
        // Each rectangle is drawn in a pass of its own, so overlapping ones become one.
        for (auto it = pixels.begin(); it != pixels.end();) {
            if (it->intersects(inside)) {
                inside = inside.unionWith(*it);
                pixels.erase(it);
                // The merged rectangle has grown and may now meet entries that were already
                // passed, so the scan restarts from the beginning.
                it = pixels.begin();
            } else {
                ++it;
            }
        }
        // The turned-subtree adjustment is applied again, to the merged rectangle.
        pixels.push_back(Renderer::takingTurnedWhole(inside, turned, frame));
    }
    return pixels;
}

std::vector<Rect> Window::renderFrame(double scale)
{
    // Laying out first: what it moves is damage of this frame.
    layoutIfNeeded();
    const Rect bounds = presentationBounds();
    // A new picture on the first frame or after a change of scale or size has no valid content, so
    // all of it is redrawn.
    if (!m_frame || m_frame->scale() != scale || m_frame->size() != bounds.size) {
        m_frame = std::make_unique<ImageContext>(bounds.size, true, scale);
        m_damagedAll = true;
    }
    const auto pixels = damagedPixels(scale);
    // The damage is cleared before redrawing, so any damage reported while drawing is kept for the
    // next frame.
    m_damage.clear();
    m_damagedAll = false;
    Renderer::redrawWindow(*this, *m_frame, pixels);
    return pixels;
}
