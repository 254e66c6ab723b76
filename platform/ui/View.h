#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/SharedFromThis.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Responder.h"

class Canvas;
class GestureRecognizer;
class ViewController;
class Window;

// Which of a view's measures follow its superview's bounds when they change size.
enum class Autoresizing : unsigned {
    None = 0,
    FlexibleLeftMargin = 1u << 0,
    FlexibleWidth = 1u << 1,
    FlexibleRightMargin = 1u << 2,
    FlexibleTopMargin = 1u << 3,
    FlexibleHeight = 1u << 4,
    FlexibleBottomMargin = 1u << 5,
};
constexpr Autoresizing operator|(Autoresizing a, Autoresizing b)
{
    return static_cast<Autoresizing>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasFlag(Autoresizing mask, Autoresizing flag)
{
    return (static_cast<unsigned>(mask) & static_cast<unsigned>(flag)) != 0;
}

// Timing of a view animation.
enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

// A rectangle of the screen that draws itself and takes touches; the nodes of the view tree.
//
// Geometry, as the tablet does it:
// - bounds(): the view's own coordinate system; its origin is the point shown at the top-left
//   corner (a scroll view moves it), its size is the view's untransformed size.
// - center(): where the middle of the bounds lies, in the superview's bounds coordinates.
// - transform(): turns, scales or moves the bounds about the centre. A positive rotation turns
//   clockwise on screen.
// - frame(): in the superview's coordinates, the bounding box of the bounds turned by the
//   transform about the centre. Setting it on an untransformed view sets the centre and the
//   bounds size; on a transformed view it moves the centre and scales the bounds by the ratio of
//   the new box to the old one.
//
// Views live in std::shared_ptr (make them with create()); a superview holds its subviews
// strongly and a subview's link to its superview is weak.
//
// Animated properties (alpha, frame, bounds, centre, transform) take their new value at once: a
// getter returns the target while the animation runs. The presentation...() values are what is
// on screen now; the renderer draws those.
class View : public Responder, public SharedFromThis<View> {
public:
    explicit View(Rect frame = {});
    ~View() override;

    static std::shared_ptr<View> create(Rect frame = {});

    // Geometry (see above).
    [[nodiscard]] Rect frame() const;
    void setFrame(Rect frame);
    [[nodiscard]] Rect bounds() const { return m_bounds; }
    void setBounds(Rect bounds);
    [[nodiscard]] Point center() const { return m_center; }
    void setCenter(Point center);
    [[nodiscard]] AffineTransform transform() const { return m_transform; }
    void setTransform(AffineTransform transform);

    // Appearance.
    [[nodiscard]] double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    [[nodiscard]] bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    [[nodiscard]] Color backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(Color color);
    [[nodiscard]] bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips);
    // The layer's border, drawn inside the bounds above the content and the subviews, and the
    // corner radius that rounds the background, the border and (when clipping) the content.
    [[nodiscard]] Color borderColor() const { return m_borderColor; }
    void setBorderColor(Color color);
    [[nodiscard]] double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    [[nodiscard]] double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);

    [[nodiscard]] int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    [[nodiscard]] bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    [[nodiscard]] Autoresizing autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(Autoresizing mask) { m_autoresizingMask = mask; }

    // The tree. Subviews are ordered back to front.
    [[nodiscard]] const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    [[nodiscard]] std::shared_ptr<View> superview() const { return m_superview.lock(); }
    // The window at the root of this view's tree, if the root is one.
    [[nodiscard]] std::shared_ptr<Window> window() const;
    // The controller whose root view this is (its next responder).
    [[nodiscard]] std::shared_ptr<ViewController> viewController() const { return m_viewController.lock(); }

    // Adds `view` in front of the others; a view that has another superview leaves it first.
    // This view must already be owned by a shared_ptr (not in its constructor): asserts.
    void addSubview(const std::shared_ptr<View>& view);
    // Inserts at `index` (clamped to the end), at the back for 0.
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    // Leaves the superview. Virtual so that a view can animate out first and then leave with
    // removeFromSuperviewNow().
    virtual void removeFromSuperview();
    [[nodiscard]] bool isDescendantOf(const View* view) const;
    // Depth first, this view first; null when none carries the tag.
    [[nodiscard]] std::shared_ptr<View> viewWithTag(int tag);

    // Layout. A new view, a bounds size change and setNeedsLayout() mark the view; the window and
    // the renderer call layoutIfNeeded() before they draw.
    virtual void layoutSubviews() { }
    void setNeedsLayout() { m_needsLayout = true; }
    [[nodiscard]] bool needsLayout() const { return m_needsLayout; }
    // Lays out this view, if marked, and then its subtree.
    void layoutIfNeeded();
    // The size the view would like within `size`; the base keeps its current size.
    [[nodiscard]] virtual Size sizeThatFits(Size size) const;
    // Resizes the bounds to sizeThatFits(current size), keeping the frame's origin.
    void sizeToFit();

    // Conversions between bounds coordinates of views of the same tree, through every transform.
    // A null view means the root's (window's) coordinates.
    [[nodiscard]] Point convertPointToView(Point point, const View* view) const;
    [[nodiscard]] Point convertPointFromView(Point point, const View* view) const;
    // Bounding boxes of the converted rectangle.
    [[nodiscard]] Rect convertRectToView(const Rect& rect, const View* view) const;
    [[nodiscard]] Rect convertRectFromView(const Rect& rect, const View* view) const;

    // The front-most view under `point` (in this view's bounds coordinates): subviews front to
    // back, each asked with the point mapped into it; hidden, nearly transparent (alpha < 0.01)
    // and non-interactive views are skipped, and a point outside a view misses its subviews too.
    [[nodiscard]] virtual std::shared_ptr<View> hitTest(Point point);
    [[nodiscard]] virtual bool pointInside(Point point) const;
    // True when a tap on this view is its own action (an enabled control): the tap recognisers of
    // the views around it leave such a tap alone.
    [[nodiscard]] virtual bool handlesTapsItself() const { return false; }

    // Draws the view's own content in bounds coordinates, after the background and before the
    // subviews. The base draws nothing.
    virtual void drawContent(Canvas& canvas) { }
    // Draws over the subviews, in bounds coordinates and inside the clip, before the border. For
    // marks that belong to the view and must stay in front of whatever it holds.
    virtual void drawOverSubviews(Canvas& canvas) { }
    // Marks what is on screen stale; property setters call it. The window draws again where this
    // view and its subtree show now.
    void setNeedsDisplay();
    // Where drawContent() and drawOverSubviews() may draw, in bounds coordinates: the bounds unless a
    // view draws past them (a picture reaching out, text taller than its label).
    [[nodiscard]] virtual Rect drawnContentBounds() const { return presentationBounds(); }
    // Where this view and its subtree draw as now presented, in bounds coordinates (clipping
    // included, hidden and transparent views left out); empty when nothing shows.
    [[nodiscard]] Rect drawnExtent() const;
    // Tells the window to draw again where the view and its subtree show now. Changes of geometry,
    // visibility and order call it before the change and again after.
    void damageDrawnArea() const;
    // Grows with every change of anything drawn anywhere; the shell redraws when it moves.
    [[nodiscard]] static std::uint64_t displayGeneration();

    // Animates every change of alpha, frame, bounds, centre and transform made inside `changes`
    // over `duration` seconds of the run loop's clock. `completion` runs on the main loop with
    // true when all of them ran to the end, false when another animation of the same property
    // took one over. A zero duration applies the changes without animating.
    static void animate(double duration, const std::function<void()>& changes,
        std::function<void(bool finished)> completion = {});
    static void animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& changes,
        std::function<void(bool finished)> completion = {});
    // Stops this view's animations where they are; their completions get false.
    void removeAllAnimations();
    [[nodiscard]] bool isAnimating() const;

    // What is on screen now (differs from the model values while an animation runs).
    [[nodiscard]] double presentationAlpha() const { return m_presentation.alpha.value_or(m_alpha); }
    [[nodiscard]] Point presentationCenter() const { return m_presentation.center.value_or(m_center); }
    [[nodiscard]] Rect presentationBounds() const { return m_presentation.bounds.value_or(m_bounds); }
    [[nodiscard]] AffineTransform presentationTransform() const
    {
        return m_presentation.transform.value_or(m_transform);
    }

    [[nodiscard]] std::shared_ptr<Responder> nextResponder() const override;

    // Gesture recognisers; the view holds them, they refer back to it weakly. The window shows them
    // the view's touches before the view, in the order they were added.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    [[nodiscard]] const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const
    {
        return m_gestureRecognizers;
    }

protected:
    // Hooks around a change of superview (null: leaving). The view is still in its old place when
    // willMoveToSuperview runs.
    virtual void willMoveToSuperview(const std::shared_ptr<View>& newSuperview) { }
    virtual void didMoveToSuperview() { }
    // The real removal that removeFromSuperview() ends in.
    void removeFromSuperviewNow();

private:
    friend class ViewController;
    friend class ViewAnimator;

    struct Presentation {
        std::optional<double> alpha;
        std::optional<Point> center;
        std::optional<Rect> bounds;
        std::optional<AffineTransform> transform;
    };

    static void markDisplayChanged();
    // Maps a rectangle of the presented bounds into the superview's bounds coordinates (a box).
    [[nodiscard]] Rect presentedToSuperview(const Rect& rect) const;
    void detach();
    void insertAt(const std::shared_ptr<View>& view, std::size_t index);
    void resizeSubviews(Size oldSize);
    // Maps a point of this view's bounds into its superview's bounds, and back.
    [[nodiscard]] Point toSuperview(Point point) const;
    [[nodiscard]] Point fromSuperview(Point point) const;

    Rect m_bounds;
    Point m_center;
    AffineTransform m_transform;
    double m_alpha = 1;
    bool m_hidden = false;
    Color m_backgroundColor = Color::clear();
    bool m_clipsToBounds = false;
    Color m_borderColor = Color::black();
    double m_borderWidth = 0;
    double m_cornerRadius = 0;
    int m_tag = 0;
    bool m_userInteractionEnabled = true;
    Autoresizing m_autoresizingMask = Autoresizing::None;
    bool m_needsLayout = true;

    std::vector<std::shared_ptr<View>> m_subviews;
    std::weak_ptr<View> m_superview;
    std::weak_ptr<ViewController> m_viewController;
    Presentation m_presentation;
    std::vector<std::shared_ptr<GestureRecognizer>> m_gestureRecognizers;
};
