/*
 * Implements the view tree's geometry, ordering, hit testing and redraw bookkeeping. Each setter
 * of something drawn damages the area the view covers before the change, stores the new model
 * value and hands the old presentation value to ViewAnimator. It then damages again through
 * setNeedsDisplay, which also bumps the shared display generation. damageDrawnArea climbs the
 * superview links using presentation values, clips where a parent clips, and reports to the root
 * Window; point conversions use model values and pass through the root's coordinates. Subview
 * changes go through insertAt and detach, which keep the move hooks, weak superview links and
 * damage in step.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <initializer_list>

#include "platform/foundation/MainThread.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewAnimator.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// Shared by every view: markDisplayChanged bumps it on the main thread and displayGeneration reads
// it. Relaxed ordering is used since the counter carries no other data.
std::atomic<std::uint64_t> g_displayGeneration{1};

bool isTransparentToTouches(const View& view)
{
    // Below 0.01 alpha a view ignores touches, although drawnExtent still counts it as showing
    // while its alpha is above 0.
    return view.isHidden() || view.alpha() < 0.01 || !view.isUserInteractionEnabled();
}

// The upright box around the rectangle's four corners once each is converted.
template <typename Convert>
Rect boundingBoxOfCorners(const Rect& rect, Convert&& convert)
{
    // Example: corners (0,0), (10,0), (0,20), (10,20) turned a quarter clockwise by (x,y)→(−y,x)
    // become (0,0), (0,10), (−20,0), (−20,10), so the box is x −20, y 0, width 20, height 10.
    const Point first = convert(rect.origin);
    double x0 = first.x, y0 = first.y, x1 = first.x, y1 = first.y;
    for (Point corner : {Point{rect.maxX(), rect.minY()}, Point{rect.minX(), rect.maxY()}, Point{rect.maxX(), rect.maxY()}}) {
        const Point p = convert(corner);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return Rect::make(x0, y0, x1 - x0, y1 - y0);
}

} // namespace

// Bounds always start at origin zero, and the frame's middle becomes the centre: frame
// (10,20,100,50) gives centre (60,45).
View::View(Rect frame)
    : m_bounds{{0, 0}, frame.size}
    , m_center{frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2}
{
}

View::~View() = default;

std::shared_ptr<View> View::create(Rect frame)
{
    return std::make_shared<View>(frame);
}

Rect View::frame() const
{
    const double w = m_bounds.size.width;
    const double h = m_bounds.size.height;
    // Without a transform the frame is the bounds size placed around the centre. Otherwise the
    // bounds rectangle, centred on zero, is transformed and its box moved to the centre. Both use
    // model values, not presentation ones.
    if (m_transform.isIdentity())
        return Rect::make(m_center.x - w / 2, m_center.y - h / 2, w, h);
    return m_transform.apply(Rect::make(-w / 2, -h / 2, w, h)).offsetBy(m_center.x, m_center.y);
}

void View::setFrame(Rect frame)
{
    if (m_transform.isIdentity()) {
        setBounds(Rect{m_bounds.origin, frame.size});
    } else {
        // Scale the untransformed size by as much as the bounding box changes.
        const Rect old = this->frame();
        // Example: bounds width 100 under a 2× scale gives an old box width of 200; a new frame
        // width of 300 gives sx 1.5 and bounds width 150. A zero-sized old box keeps the factor at
        // 1.
        const double sx = old.size.width != 0 ? frame.size.width / old.size.width : 1;
        const double sy = old.size.height != 0 ? frame.size.height / old.size.height : 1;
        setBounds(Rect{m_bounds.origin, {m_bounds.size.width * sx, m_bounds.size.height * sy}});
    }
    // Both branches end here, so the new box's middle becomes the centre after the bounds are set.
    setCenter({frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2});
}

void View::setBounds(Rect bounds)
{
    if (bounds == m_bounds)
        return;
    // Damage before the change covers where the view showed; setNeedsDisplay at the end covers
    // where it shows now.
    damageDrawnArea();
    ViewAnimator::Value from;
    // The animator receives the value on screen now as the starting value. This can differ from
    // m_bounds while an animation runs.
    from.bounds = presentationBounds();
    const Size oldSize = m_bounds.size;
    m_bounds = bounds;
    ViewAnimator::shared().propertyChanged(*this, ViewAnimator::Property::Bounds, from);
    // Only a size change needs layout and autoresizing. Moving the bounds origin alone leaves the
    // subviews' frames as they are.
    if (oldSize != bounds.size) {
        setNeedsLayout();
        resizeSubviews(oldSize);
    }
    setNeedsDisplay();
}

void View::setCenter(Point center)
{
    if (center == m_center)
        return;
    damageDrawnArea();
    ViewAnimator::Value from;
    from.center = presentationCenter();
    m_center = center;
    ViewAnimator::shared().propertyChanged(*this, ViewAnimator::Property::Center, from);
    setNeedsDisplay();
}

void View::setTransform(AffineTransform transform)
{
    if (transform == m_transform)
        return;
    damageDrawnArea();
    ViewAnimator::Value from;
    from.transform = presentationTransform();
    m_transform = transform;
    ViewAnimator::shared().propertyChanged(*this, ViewAnimator::Property::Transform, from);
    setNeedsDisplay();
}

void View::setAlpha(double alpha)
{
    // Out-of-range values are clamped first, so setting 1.5 on a view already at 1 changes
    // nothing.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == m_alpha)
        return;
    damageDrawnArea();
    ViewAnimator::Value from;
    from.alpha = presentationAlpha();
    m_alpha = alpha;
    ViewAnimator::shared().propertyChanged(*this, ViewAnimator::Property::Alpha, from);
    setNeedsDisplay();
}

void View::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    // Hidden is not animated, so no old value goes to the animator.
    damageDrawnArea();
    m_hidden = hidden;
    setNeedsDisplay();
}

void View::setBackgroundColor(Color color)
{
    m_backgroundColor = color;
    setNeedsDisplay();
}

void View::setClipsToBounds(bool clips)
{
    // There is no equality check here: each call damages and redraws even when the value is
    // unchanged.
    damageDrawnArea();
    m_clipsToBounds = clips;
    setNeedsDisplay();
}

void View::setBorderColor(Color color)
{
    m_borderColor = color;
    setNeedsDisplay();
}

void View::setBorderWidth(double width)
{
    m_borderWidth = width;
    setNeedsDisplay();
}

void View::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    setNeedsDisplay();
}

void View::setNeedsDisplay()
{
    // Bumping the generation lets the shell see that something changed; the damage tells the
    // window where to draw.
    markDisplayChanged();
    damageDrawnArea();
}

Rect View::presentedToSuperview(const Rect& rect) const
{
    const Rect bounds = presentationBounds();
    const Point center = presentationCenter();
    // The rectangle is first made relative to the bounds' middle, which the transform turns about,
    // then transformed and placed at the centre. All values are the presented ones.
    const Rect local = rect.offsetBy(-bounds.origin.x - bounds.size.width / 2, -bounds.origin.y - bounds.size.height / 2);
    return presentationTransform().apply(local).offsetBy(center.x, center.y);
}

Rect View::drawnExtent() const
{
    // A hidden or fully transparent view contributes nothing, and neither does its subtree.
    if (m_hidden || presentationAlpha() <= 0)
        return {};
    const Rect bounds = presentationBounds();
    // The border lies inside the bounds, and a clipping view keeps its whole subtree inside them.
    if (m_clipsToBounds)
        return bounds;
    Rect extent = drawnContentBounds().unionWith(bounds);
    for (const auto& child : m_subviews) {
        // Each child's extent is in its own bounds coordinates, so it is mapped into this view's
        // before the union.
        const Rect childExtent = child->drawnExtent();
        if (!childExtent.isEmpty())
            extent = extent.unionWith(child->presentedToSuperview(childExtent));
    }
    return extent;
}

void View::damageDrawnArea() const
{
    // A view with no superview shows nowhere unless it is a Window, the only kind of root that
    // takes damage.
    if (m_superview.expired() && !dynamic_cast<const Window*>(this))
        return;
    Rect area = drawnExtent();
    const View* view = this;
    // Walking up, the area is mapped into each parent and cut by every clipping parent. Once it is
    // empty, nothing above can show it.
    for (auto parent = m_superview.lock(); parent && !area.isEmpty(); parent = parent->m_superview.lock()) {
        area = view->presentedToSuperview(area);
        if (parent->m_clipsToBounds)
            area = area.intersection(parent->presentationBounds());
        view = parent.get();
    }
    if (area.isEmpty())
        return;
    // Damage is added only when the root is a Window, shifted so it is relative to the window's
    // presented bounds origin.
    if (auto* window = dynamic_cast<const Window*>(view))
        const_cast<Window*>(window)->addDamage(area.offsetBy(-window->presentationBounds().origin.x,
            -window->presentationBounds().origin.y));
}

void View::markDisplayChanged()
{
    assertMainThread("View::markDisplayChanged");
    g_displayGeneration.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t View::displayGeneration()
{
    return g_displayGeneration.load(std::memory_order_relaxed);
}

std::shared_ptr<Window> View::window() const
{
    const View* top = this;
    // Climbs to the root. A view with no superview is its own root, so a Window returns itself.
    while (auto parent = top->m_superview.lock())
        top = parent.get();
    if (auto* window = dynamic_cast<const Window*>(top))
        return std::const_pointer_cast<Window>(window->sharedFromThis<Window>());
    return nullptr;
}

std::shared_ptr<Responder> View::nextResponder() const
{
    // The owning controller comes before the superview in the responder chain.
    if (auto controller = m_viewController.lock())
        return controller;
    return m_superview.lock();
}

void View::addSubview(const std::shared_ptr<View>& view)
{
    // Any index past the end puts the view in front, because insertAt clamps it to the list's
    // size.
    insertAt(view, m_subviews.size() + 1);
}

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index)
{
    insertAt(view, index);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling)
{
    // A missing sibling, or the view given as its own sibling, falls back to adding at the front.
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    if (it == m_subviews.end() || view == sibling) {
        addSubview(view);
        return;
    }
    // Example: in [A, V, S], putting V below S finds S at 2. V stands before it, so the index
    // becomes 1; after V is taken out of [A, S], it goes back in at 1.
    std::size_t index = static_cast<std::size_t>(it - m_subviews.begin());
    // Leaving first shifts the sibling down when the view stood below it.
    if (view->superview().get() == this) {
        auto own = std::find(m_subviews.begin(), m_subviews.end(), view);
        if (own < it)
            --index;
    }
    insertAt(view, index);
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling)
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), sibling);
    if (it == m_subviews.end() || view == sibling) {
        addSubview(view);
        return;
    }
    // Example: in [V, A, S], putting V above A gives index 2. V stands before A, so it becomes 1,
    // and V lands between A and S once taken out.
    std::size_t index = static_cast<std::size_t>(it - m_subviews.begin()) + 1;
    if (view->superview().get() == this) {
        auto own = std::find(m_subviews.begin(), m_subviews.end(), view);
        if (own < it)
            --index;
    }
    insertAt(view, index);
}

void View::insertAt(const std::shared_ptr<View>& view, std::size_t index)
{
    assertMainThread("View::addSubview");
    // Adding before a shared_ptr owns this view (in its constructor) would leave the child's
    // superview link empty: weak_from_this() has nothing to point to yet. Add subviews in create()
    // or later.
    assert(!weak_from_this().expired() && "addSubview on a view that no shared_ptr owns yet");
    // Refuses null, the view itself, and any ancestor of this view, which would form a cycle.
    if (!view || view.get() == this || isDescendantOf(view.get()))
        return;
    // self is passed to willMoveToSuperview. keep holds the child while detach erases it from its
    // old parent's list, which may be its last owner.
    auto self = weak_from_this().lock();
    auto keep = view;
    if (view->superview().get() == this) {
        // Reordering only: no move hooks.
        view->damageDrawnArea();
        m_subviews.erase(std::find(m_subviews.begin(), m_subviews.end(), view));
        m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_subviews.size())), view);
        markDisplayChanged();
        view->damageDrawnArea();
        return;
    }
    // The hook runs while the view is still in its old place; detach then damages that place and
    // unlinks it.
    view->willMoveToSuperview(self);
    view->detach();
    m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_subviews.size())), view);
    // The link is set after the insertion and before didMoveToSuperview, so the hook sees the new
    // superview and damage reaches the new window.
    view->m_superview = weak_from_this();
    view->setNeedsLayout();
    view->didMoveToSuperview();
    markDisplayChanged();
    view->damageDrawnArea();
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view)
{
    // Only a current subview moves. In the reorder path, the old size is past the end once the
    // view is erased, so it is clamped to the front.
    if (view && view->superview().get() == this)
        insertAt(view, m_subviews.size());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view)
{
    if (view && view->superview().get() == this)
        insertAt(view, 0);
}

void View::removeFromSuperview()
{
    removeFromSuperviewNow();
}

void View::removeFromSuperviewNow()
{
    assertMainThread("View::removeFromSuperview");
    // With no superview, nothing happens and no hooks run.
    if (!superview())
        return;
    // Keeps this view alive through detach, which drops the parent's strong reference, and through
    // didMoveToSuperview.
    auto keep = weak_from_this().lock();
    willMoveToSuperview(nullptr);
    detach();
    didMoveToSuperview();
}

void View::detach()
{
    auto parent = m_superview.lock();
    m_superview.reset();
    if (!parent)
        return;
    // Still in place: where it showed is drawn again without it.
    m_superview = parent;
    damageDrawnArea();
    m_superview.reset();
    auto& siblings = parent->m_subviews;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; });
    if (it != siblings.end())
        siblings.erase(it);
    // The tree's order changed, so the display generation moves even when the view showed nothing.
    markDisplayChanged();
}

bool View::isDescendantOf(const View* view) const
{
    if (!view)
        return false;
    // A view counts as its own descendant.
    for (const View* v = this; v;) {
        if (v == view)
            return true;
        auto parent = v->m_superview.lock();
        v = parent.get();
    }
    return false;
}

std::shared_ptr<View> View::viewWithTag(int tag)
{
    // Pre-order: this view, then each subtree from back to front. The first match wins, so with a
    // duplicated tag the rearmost branch is found.
    if (m_tag == tag)
        return shared_from_this();
    for (const auto& child : m_subviews)
        if (auto found = child->viewWithTag(tag))
            return found;
    return nullptr;
}

void View::layoutIfNeeded()
{
    // keep holds this view alive while layoutSubviews and the children's layout run.
    auto keep = weak_from_this().lock();
    if (m_needsLayout) {
        // The flag is cleared before layoutSubviews, so a setNeedsLayout made during it keeps the
        // view marked for a later pass.
        m_needsLayout = false;
        layoutSubviews();
    }
    // A copy: layout may add or remove subviews.
    const auto children = m_subviews;
    for (const auto& child : children)
        child->layoutIfNeeded();
}

Size View::sizeThatFits(Size size) const
{
    // The offered size is ignored.
    return m_bounds.size;
}

void View::sizeToFit()
{
    const Rect old = frame();
    const Size size = sizeThatFits(m_bounds.size);
    setFrame(Rect{old.origin, size});
}

void View::resizeSubviews(Size oldSize)
{
    // The change in this view's bounds size, shared out to each autoresizing child's frame below.
    const double dw = m_bounds.size.width - oldSize.width;
    const double dh = m_bounds.size.height - oldSize.height;
    for (const auto& child : m_subviews) {
        const Autoresizing mask = child->m_autoresizingMask;
        if (mask == Autoresizing::None)
            continue;
        Rect f = child->frame();
        // Share the change among the flexible measures, as the platform does.
        auto share = [](double delta, double& lead, double& size, bool flexLead, bool flexSize, bool flexTrail) {
            // A flexible trailing margin only counts toward the parts; its share moves neither
            // origin nor size. Example: width grows by 30 with flexible left margin and width, so
            // parts is 2, x moves 15 and width grows 15.
            const int parts = int(flexLead) + int(flexSize) + int(flexTrail);
            if (parts == 0)
                return;
            if (flexLead)
                lead += delta / parts;
            if (flexSize)
                size += delta / parts;
        };
        share(dw, f.origin.x, f.size.width, hasFlag(mask, Autoresizing::FlexibleLeftMargin),
            hasFlag(mask, Autoresizing::FlexibleWidth), hasFlag(mask, Autoresizing::FlexibleRightMargin));
        share(dh, f.origin.y, f.size.height, hasFlag(mask, Autoresizing::FlexibleTopMargin),
            hasFlag(mask, Autoresizing::FlexibleHeight), hasFlag(mask, Autoresizing::FlexibleBottomMargin));
        // Shrinking can drive a size below zero, so it is held at zero.
        f.size.width = std::max(0.0, f.size.width);
        f.size.height = std::max(0.0, f.size.height);
        child->setFrame(f);
    }
}

Point View::toSuperview(Point p) const
{
    // Uses model bounds, centre and transform, not presented ones. Example: bounds (0,0,100,50)
    // and centre (60,45), with no transform, map (0,0) to (−50,−25) and then to (10,20), the
    // frame's origin.
    const Point local{p.x - m_bounds.origin.x - m_bounds.size.width / 2, p.y - m_bounds.origin.y - m_bounds.size.height / 2};
    const Point turned = m_transform.apply(local);
    return {turned.x + m_center.x, turned.y + m_center.y};
}

Point View::fromSuperview(Point p) const
{
    // The inverse: remove the centre, undo the transform, then add back the bounds' middle.
    const Point local = m_transform.inverted().apply(Point{p.x - m_center.x, p.y - m_center.y});
    return {local.x + m_bounds.origin.x + m_bounds.size.width / 2, local.y + m_bounds.origin.y + m_bounds.size.height / 2};
}

Point View::convertPointToView(Point point, const View* view) const
{
    // Up to the root's bounds coordinates, then down into `view`.
    const View* v = this;
    // The root's own transform is not applied: window coordinates are the root's bounds
    // coordinates.
    for (auto parent = m_superview.lock(); parent; parent = parent->m_superview.lock()) {
        point = v->toSuperview(point);
        v = parent.get();
    }
    if (!view)
        return point;
    return view->convertPointFromView(point, nullptr);
}

Point View::convertPointFromView(Point point, const View* view) const
{
    if (view)
        point = view->convertPointToView(point, nullptr);
    // Collects every view below the root on the path up, then applies fromSuperview from the top
    // down.
    std::vector<const View*> chain;
    for (const View* v = this; v;) {
        auto parent = v->m_superview.lock();
        if (!parent)
            break;
        chain.push_back(v);
        v = parent.get();
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = (*it)->fromSuperview(point);
    return point;
}

Rect View::convertRectToView(const Rect& rect, const View* view) const
{
    return boundingBoxOfCorners(rect, [&](Point corner) { return convertPointToView(corner, view); });
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const
{
    return boundingBoxOfCorners(rect, [&](Point corner) { return convertPointFromView(corner, view); });
}

bool View::pointInside(Point point) const
{
    // Uses model bounds, so a view mid-animation is hit where its target lies.
    return m_bounds.contains(point);
}

std::shared_ptr<View> View::hitTest(Point point)
{
    // Checked before the children: a point outside this view never reaches its subviews, even
    // those drawn past its bounds.
    if (isTransparentToTouches(*this) || !pointInside(point))
        return nullptr;
    // A copy: nothing here should change the tree, but a subclass's hitTest might.
    const auto children = m_subviews;
    // Reverse order asks the front-most subview first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (auto hit = (*it)->hitTest((*it)->fromSuperview(point)))
            return hit;
    }
    return shared_from_this();
}

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion)
{
    // This overload has no delay and uses ease-in-out.
    ViewAnimator::shared().animate(duration, 0, AnimationCurve::EaseInOut, changes, std::move(completion));
}

void View::animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& changes,
    std::function<void(bool)> completion)
{
    ViewAnimator::shared().animate(duration, delay, curve, changes, std::move(completion));
}

void View::removeAllAnimations()
{
    ViewAnimator::shared().removeAnimations(*this);
}

bool View::isAnimating() const
{
    return ViewAnimator::shared().isAnimating(*this);
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    if (!recognizer)
        return;
    // Removing it from its current view first, even when that is this view, means re-adding here
    // moves it to the end of the order rather than listing it twice.
    if (auto old = recognizer->view())
        old->removeGestureRecognizer(recognizer);
    recognizer->m_view = weak_from_this();
    m_gestureRecognizers.push_back(recognizer);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    // The back link is cleared only when the recogniser was in this view's list.
    if (std::erase(m_gestureRecognizers, recognizer) > 0)
        recognizer->m_view.reset();
}
